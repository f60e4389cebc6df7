// Fonts, COM servers and type libraries of installed files.
#pragma once
#include "package/file_list.h"

// Adds the font at the destination (the shared path buffer) to the system.
void InstallFont(const FileEntry& entry);
// Takes the font at the destination out of the system before it is replaced.
void RemoveFont(const FileEntry& entry);
// Registers the installed file at the destination as its registration kind asks: false when the
// registration failed.
bool RegisterEntry(const FileEntry& entry);
// Registers (or unregisters) the COM server at path through its own entry point: false when
// that failed.
bool RegisterServer(const char* path, bool unregister);
