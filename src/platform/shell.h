// The shell: the folder browser and shell link (shortcut) files.
#pragma once
#include "platform/types.h"

namespace plat {

// SHBrowseForFolderA owned by owner, with the title, no root and the new dialog style. The
// folder in path (a 260-byte buffer) is selected at the start when it can be entered, and OK
// is enabled only while the selection is a folder of the file system. True when the user
// chose a folder: path then holds it (SHGetPathFromIDListA).
bool BrowseForFolderDialog(WindowHandle owner, const char* title, char* path);

// What one shell link (shortcut) file holds.
struct ShellLink {
  const char* target;         // the path the link starts (SetPath)
  const char* workingFolder;  // SetWorkingDirectory; empty: not set
  const char* arguments;      // SetArguments; empty: not set
  const char* iconFile;       // SetIconLocation with iconIndex; null: not set
  int iconIndex;
  int showCommand;            // SetShowCmd: kSwShowNormal, kSwShowMaximized, kSwShowMinNoActive
};

// Show commands a shell link starts its program with (ShowWindow values).
constexpr int kSwShowMaximized = 3;
constexpr int kSwShowMinNoActive = 7;

// Writes the shell link file at path through the system's shell link object (IShellLinkA,
// then IPersistFile::Save with the path in UTF-16 from the ANSI code page). A target that does
// not exist yet is not a failure. Returns the result of creating the object when that fails,
// else the result of saving: negative on failure. After a successful save, savedPath (260
// bytes) receives the file the system really wrote (GetCurFile, back in ANSI); it is empty when
// that cannot be obtained.
int32_t WriteShellLink(const ShellLink& link, const char* path, char* savedPath);

}  // namespace plat
