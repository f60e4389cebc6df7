// Start-menu and desktop shortcuts of the installed files.
#pragma once
#include "platform/types.h"

// The pass over the active file list that creates each entry's shortcuts. With an open
// uninstaller file, every shortcut created is recorded in the uninstall log's shortcut record
// at the end of that file; with plat::InvalidFile() nothing is recorded.
void CreateShortcuts(plat::FileHandle logFile);
