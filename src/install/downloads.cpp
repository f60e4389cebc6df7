#include "install/downloads.h"

void ReleaseDownloadLibrary() {
  // Not built yet: downloads come later, so no network library is ever loaded to release.
}
