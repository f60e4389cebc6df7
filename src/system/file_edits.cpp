#include "system/file_edits.h"

void ApplyFileEditList() {
  // Not built yet: will insert the file edit list's texts into the installed files.
}
