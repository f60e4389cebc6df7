#include "system/shortcuts.h"

void CreateShortcuts(plat::FileHandle logFile) {
  // Not built yet: creating the shortcuts (and recording them in the log) comes with the
  // shortcut work; until then no shortcut is made and the log gets no shortcut record.
  (void)logFile;
}
