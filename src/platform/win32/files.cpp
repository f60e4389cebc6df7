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
