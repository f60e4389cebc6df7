// File and memory helpers shared by the whole installer.
#pragma once
#include "platform/types.h"

enum OpenMode { kOpenRead = 1, kOpenWrite = 2, kOpenReadWrite = 3 };

// Opens an existing file. Read and read-write opens share reading with others; write opens
// share nothing. Returns plat::InvalidFile() on failure.
plat::FileHandle OpenExisting(const char* path, OpenMode mode);
// Creates or truncates a file for writing, shared with nobody.
plat::FileHandle CreateAlways(const char* path);
// Creates a file that does not exist yet, for reading and writing, shared with nobody; fails
// when the file exists, so nothing is ever replaced.
plat::FileHandle CreateNew(const char* path);
void CloseFile(plat::FileHandle file);

// 0 when exactly size bytes were read; 1 on failure or a short read.
int ReadExact(plat::FileHandle file, void* buffer, uint32_t size);
// 0 when exactly size bytes were written; 2 on failure; 3 on a short write.
int WriteExact(plat::FileHandle file, const void* buffer, uint32_t size);

// Positions: the new position, or plat::kInvalidPosition on failure.
uint32_t SetPosition(plat::FileHandle file, uint32_t offset);
uint32_t MovePosition(plat::FileHandle file, int32_t distance);
uint32_t SetPositionFromEnd(plat::FileHandle file, int32_t distance);
uint32_t TellPosition(plat::FileHandle file);
// The file's size with the position left unchanged; plat::kInvalidPosition on failure.
uint32_t FileSizeOf(plat::FileHandle file);
// FindFirstFileA on the path finds something.
bool FileExists(const char* path);

// Zero-filled memory; when the allocation fails the heap is compacted and it is tried once more.
void* AllocRetry(size_t size);
void FreeBlock(void* block);
