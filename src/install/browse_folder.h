// Letting the user pick a folder.
#pragma once
#include "platform/types.h"

// Shows the shell's folder browser, titled with string (7, 1), starting at the folder in path
// (a 260-byte buffer). True when the user chose a folder; path then holds it.
bool BrowseForFolder(plat::WindowHandle owner, char* path);
