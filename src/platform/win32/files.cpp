#include <windows.h>

#include "platform/files.h"

namespace plat {

FileHandle FileOpen(const char* path, uint32_t access, uint32_t share, uint32_t disposition) {
  HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? InvalidFile() : static_cast<FileHandle>(h);
}

bool FileClose(FileHandle file) { return CloseHandle(file) != 0; }

bool FileRead(FileHandle file, void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  BOOL ok = ReadFile(file, buffer, size, &n, nullptr);
  *done = n;
  return ok != 0;
}

bool FileWrite(FileHandle file, const void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  BOOL ok = WriteFile(file, buffer, size, &n, nullptr);
  *done = n;
  return ok != 0;
}

bool FileSeek(FileHandle file, int64_t distance, uint32_t origin, uint64_t* position) {
  LARGE_INTEGER d, p;
  d.QuadPart = distance;
  if (!SetFilePointerEx(file, d, &p, origin)) return false;
  *position = static_cast<uint64_t>(p.QuadPart);
  return true;
}

bool FindFirstExists(const char* pattern) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern, &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

uint32_t LastError() { return GetLastError(); }
void SetLastError(uint32_t code) { ::SetLastError(code); }

void* MemAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }
void MemFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }
void MemCompact() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace plat

namespace plat {

uint32_t FileAttributes(const char* path) { return GetFileAttributesA(path); }
bool SetAttributes(const char* path, uint32_t attributes) { return SetFileAttributesA(path, attributes) != FALSE; }

static FILETIME ToFileTime(uint64_t value) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(value);
  t.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return t;
}

static uint64_t FromFileTime(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

bool SetFileTimes(FileHandle file, const uint64_t* creation, const uint64_t* lastAccess, const uint64_t* lastWrite) {
  FILETIME c, a, w;
  if (creation) c = ToFileTime(*creation);
  if (lastAccess) a = ToFileTime(*lastAccess);
  if (lastWrite) w = ToFileTime(*lastWrite);
  return SetFileTime(file, creation ? &c : nullptr, lastAccess ? &a : nullptr, lastWrite ? &w : nullptr) != FALSE;
}

bool GetFileTimes(FileHandle file, uint64_t* creation, uint64_t* lastAccess, uint64_t* lastWrite) {
  FILETIME c, a, w;
  if (!GetFileTime(file, &c, &a, &w)) return false;
  if (creation) *creation = FromFileTime(c);
  if (lastAccess) *lastAccess = FromFileTime(a);
  if (lastWrite) *lastWrite = FromFileTime(w);
  return true;
}

bool DeletePath(const char* path) { return DeleteFileA(path) != FALSE; }

uint32_t WriteAccessTest(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return kErrorFileNotFound;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? kErrorAccessDenied : 0;
}

bool MovePath(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

bool CopyPath(const char* from, const char* to, bool failIfExists) {
  return CopyFileA(from, to, failIfExists ? TRUE : FALSE) != 0;
}

bool MovePathAtRestart(const char* from, const char* to, bool replace) {
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(from, to, flags) != 0;
}

}  // namespace plat
