// The shell's folder browser.
#pragma once
#include "platform/types.h"

namespace plat {

// SHBrowseForFolderA owned by owner, with the title, no root and the new dialog style. The
// folder in path (a 260-byte buffer) is selected at the start when it can be entered, and OK
// is enabled only while the selection is a folder of the file system. True when the user
// chose a folder: path then holds it (SHGetPathFromIDListA).
bool BrowseForFolderDialog(WindowHandle owner, const char* title, char* path);

}  // namespace plat
