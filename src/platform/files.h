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

// File attributes (GetFileAttributesA / SetFileAttributesA).
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
constexpr uint32_t kAttributeSystem = 0x4;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeArchive = 0x20;
constexpr uint32_t kAttributeNormal = 0x80;
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
uint32_t FileAttributes(const char* path);
bool SetAttributes(const char* path, uint32_t attributes);

// File times as FILETIME values (100-nanosecond units since 1601), for SetFileTime; a null
// pointer leaves that time alone. GetFileTime's three times.
bool SetFileTimes(FileHandle file, const uint64_t* creation, const uint64_t* lastAccess, const uint64_t* lastWrite);
bool GetFileTimes(FileHandle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite);

// DeleteFileA.
bool DeletePath(const char* path);

// MoveFileA: gives a file a new name (in another folder too); fails when the new name exists.
bool MovePath(const char* from, const char* to);
// The access to ask for, besides read and write, when a file is created to be renamed through
// its handle: kDeleteAccess where the system can rename an open file (SetFileInformationByHandle,
// from Windows Vista on), else 0.
uint32_t RenameAccess();
// SetFileInformationByHandle with FileRenameInfo, replacing nothing: gives a file opened with
// RenameAccess() the full path to, on the same drive. False with kErrorAlreadyExists when
// something has that name, kErrorCallNotImplemented where the system cannot do it.
bool RenameOpenFile(FileHandle file, const char* to);
// CopyFileA: copies the file's bytes, attributes and last-write time over to (which is
// replaced unless failIfExists).
bool CopyPath(const char* from, const char* to, bool failIfExists);
// MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT, plus MOVEFILE_REPLACE_EXISTING when replace is
// set: at its next start the system renames from to to, or deletes from when to is null. Only
// the NT family has it; the 9x family fails with kErrorCallNotImplemented.
bool MovePathAtRestart(const char* from, const char* to, bool replace);

// The C run-time's write-access test (_access with mode 2): 0 when the file exists and may be
// written, kErrorAccessDenied when it is read-only, kErrorFileNotFound when it does not exist.
uint32_t WriteAccessTest(const char* path);

// The calling thread's last system error (GetLastError / SetLastError).
uint32_t LastError();
void SetLastError(uint32_t code);

// Zero-filled heap memory; MemCompact asks the heap to give back what it can.
void* MemAlloc(size_t size);
void MemFree(void* block);
void MemCompact();

}  // namespace plat
