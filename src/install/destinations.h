// Where a file entry is installed, whether that file is in use, and the file checksum.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/types.h"

// Writes the entry's destination path into the shared path buffer. Returns the locked flag:
// true when the file there is in use (shared system files and fonts only).
bool GetDestinationPath(const FileEntry& entry);

// Writes into the shared path buffer the destination of the active language's entry whose
// relative path is name (without regard to case, first match), else name with its path
// variables expanded.
void ResolveFileByName(const char* name);

// True when the file exists and cannot be opened for reading and writing.
bool IsFileLocked(const char* path);

// The rotate-and-add checksum of a whole open file, read in blocks of 16 KB.
uint32_t FileChecksum(plat::FileHandle file);
// True when the file at path can be read and has that size and checksum (the size is compared
// first, so a file of another size is not read).
bool FileMatches(const char* path, uint32_t size, uint32_t checksum);
