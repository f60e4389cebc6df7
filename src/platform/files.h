// Files and memory: the primitive operations the installer's helpers are built on.
// Each failing call leaves its Windows error code for LastError().
#pragma once
#include "platform/types.h"

namespace plat {

// CreateFileA: access is kGenericRead/kGenericWrite, share the kShare* bits,
// disposition one of kCreateNew ... kOpenAlways. Returns InvalidFile() on failure.
FileHandle FileOpen(const char* path, uint32_t access, uint32_t share, uint32_t disposition);
bool FileClose(FileHandle file);
// ReadFile / WriteFile: *done receives the number of bytes moved, also on failure.
bool FileRead(FileHandle file, void* buffer, uint32_t size, uint32_t* done);
bool FileWrite(FileHandle file, const void* buffer, uint32_t size, uint32_t* done);
// SetFilePointer with 64-bit distance; *position receives the new position.
bool FileSeek(FileHandle file, int64_t distance, uint32_t origin, uint64_t* position);
// FindFirstFileA on a path that may hold the wildcards * and ?: true when something matches.
bool FindFirstExists(const char* pattern);

// The calling thread's last system error (GetLastError / SetLastError).
uint32_t LastError();
void SetLastError(uint32_t code);

// Zero-filled heap memory; MemCompact asks the heap to give back what it can.
void* MemAlloc(size_t size);
void MemFree(void* block);
void MemCompact();

}  // namespace plat
