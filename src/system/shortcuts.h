// Start-menu and desktop shortcuts of the installed files.
#pragma once
#include <stdint.h>

#include "platform/types.h"

// The pass over the active file list that creates each entry's shortcuts. With an open
// uninstaller file, every shortcut created is recorded in the uninstall log's shortcut record
// at the end of that file; with plat::InvalidFile() nothing is recorded.
void CreateShortcuts(plat::FileHandle logFile);

// The uninstall log's shortcut record while it is written: the file, where its header is and
// how many shortcuts it holds. Once a record cannot be written, no more are added.
struct ShortcutRecord {
  plat::FileHandle file;
  uint32_t start;
  uint32_t count;
  bool writable;
};

// The show command of a two-bit show state: 1 minimised and inactive, 2 maximised, else normal.
int ShowCommandOf(uint32_t showState);

// Makes one shortcut to target in the folder that the folder item names ("#Start
// Menu#[\sub]", "#Startup#", "#QuickLaunch#", "#Desktop#[\sub]" or a Programs sub-folder, the
// all-users folder on the NT family when allUsers is set), creating that folder; then records
// it in record, unless record is null. False when no shortcut was made.
bool CreateShortcutIn(const char* target, const char* folderItem, const char* name, const char* arguments,
                      const char* iconFile, int iconIndex, uint32_t showState, bool allUsers, ShortcutRecord* record);

// Writes one shell link file at shortcutPath (260 bytes). The extension the system really used
// replaces the one asked for, and the actual path (260 bytes) receives the file the system
// wrote (empty when it cannot say). Returns the system result, negative on failure.
int32_t MakeShellLink(char* actualPath, const char* target, char* shortcutPath, const char* arguments,
                      const char* iconFile, int iconIndex, uint32_t showState);

// Replaces the extension of shortcutPath by that of savedPath when both have one and the saved
// one is not longer (the shell saves a link to an MS-DOS program as ".pif").
void AdoptSavedExtension(char* shortcutPath, const char* savedPath);
