#include <windows.h>
#include <shlobj.h>

#include "platform/folders.h"

namespace plat {

uint32_t WindowsFolder(char* buffer, uint32_t capacity) { return GetWindowsDirectoryA(buffer, capacity); }
uint32_t SystemFolder(char* buffer, uint32_t capacity) { return GetSystemDirectoryA(buffer, capacity); }
uint32_t TempFolder(char* buffer, uint32_t capacity) { return GetTempPathA(capacity, buffer); }

bool ShellFolder(int csidl, char* buffer) {
  LPITEMIDLIST list = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return false;
  bool ok = SHGetPathFromIDListA(list, buffer) != FALSE;
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(list);
    allocator->Release();
  }
  return ok;
}

uint32_t FullPathName(const char* path, char* buffer, uint32_t capacity) {
  return GetFullPathNameA(path, capacity, buffer, nullptr);
}

uint32_t ShortPathName(const char* path, char* buffer, uint32_t capacity) {
  return GetShortPathNameA(path, buffer, capacity);
}

bool FindFirstName(const char* path, char* name) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path, &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  lstrcpynA(name, data.cFileName, MAX_PATH);
  return true;
}

uint32_t CurrentFolder(char* buffer, uint32_t capacity) { return GetCurrentDirectoryA(capacity, buffer); }
bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != FALSE; }
bool CreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

}  // namespace plat
