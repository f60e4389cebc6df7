// Font and COM registration are not part of this build yet: fonts are copied into the Fonts
// folder without being added to the system, and files that ask to be registered are placed
// but not registered. Nothing is attempted, so nothing fails.
#include "system/fonts_com.h"

void InstallFont(const FileEntry&) {}
void RemoveFont(const FileEntry&) {}
bool RegisterEntry(const FileEntry&) { return true; }
bool RegisterServer(const char*, bool) { return true; }
