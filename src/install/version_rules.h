// What happens when a file to be installed meets a file at its destination: whether a newer or
// other-language file may be overwritten, and how the new file takes the old one's place.
#pragma once
#include "package/file_list.h"

// True when the existing file at the destination (the shared path buffer) is to stay: it is
// newer than the entry (CompareVersion) or of another language (CompareLanguage) and the user
// does not agree to overwrite it.
bool KeepExistingByVersion(const FileEntry& entry);

// Puts the temporary file in the place of the destination (the shared path buffer) and sets
// the entry result: 23 replaced, 25 created, 500 at the next restart, or 27 when the file
// cannot be placed (the temporary file is then left for the caller to delete).
void ReplaceFile(FileEntry& entry, const char* temporaryName);

// The destination cannot be removed now: an identical file stays (23, the temporary file is
// deleted); otherwise the replacement waits for the next restart (500), or fails (27).
void ReplaceLockedFile(FileEntry& entry, const char* temporaryName);
