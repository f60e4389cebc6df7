
/*
 * Answers questions about folders and disks through the ANSI Windows and shell calls: where
 * system, temporary and shell folders are, full and short path forms, the first match of a
 * pattern, free space, and folder creation and removal. FolderHoldsOnly and DeleteFilesWithSuffix
 * walk a folder with FindFirstFileA and FindNextFileA and build their patterns in fixed kMaxPath
 * buffers, refusing any path that would not fit.
 */
#include "platform/folders.h"
#include "platform/win32/system_functions.h"

namespace plat {

uint32_t WindowsFolder(char* buffer, uint32_t capacity) { return GetWindowsDirectoryA(buffer, capacity); }
uint32_t SystemFolder(char* buffer, uint32_t capacity) { return GetSystemDirectoryA(buffer, capacity); }
// GetTempPathA takes the capacity before the buffer, unlike the two calls above.
uint32_t TempFolder(char* buffer, uint32_t capacity) { return GetTempPathA(capacity, buffer); }

bool ShellFolder(int csidl, char* buffer) {
  LPITEMIDLIST list = nullptr;
  // The item list comes from the shell allocator, so it is freed through SHGetMalloc once the path
  // has been read from it.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &list)) || !list) return false;
  bool ok = SHGetPathFromIDListA(list, buffer) != FALSE;
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
    allocator->Free(list);
    allocator->Release();
  }
  return ok;
}

// As GetFullPathNameA does, the result is the length written, or the size needed when the buffer
// is too small, or zero on failure.
uint32_t FullPathName(const char* path, char* buffer, uint32_t capacity) {
  return GetFullPathNameA(path, capacity, buffer, nullptr);
}

uint32_t ShortPathName(const char* path, char* buffer, uint32_t capacity) {
  return GetShortPathNameA(path, buffer, capacity);
}

// Only the first match is kept: the search handle is closed at once and the name copied, cut to
// MAX_PATH characters.
bool FindFirst(const char* path, FoundFile* found) {
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(path, &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  lstrcpynA(found->name, data.cFileName, MAX_PATH);
  found->attributes = data.dwFileAttributes;
  found->size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return true;
}

bool FindFirstName(const char* path, char* name) {
  FoundFile found;
  if (!FindFirst(path, &found)) return false;
  lstrcpynA(name, found.name, MAX_PATH);
  return true;
}

uint32_t CurrentFolder(char* buffer, uint32_t capacity) { return GetCurrentDirectoryA(capacity, buffer); }
bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != FALSE; }
// GetDiskFreeSpaceExA is looked up at run time, so where kernel32 lacks it this returns false and
// callers can fall back to DiskFreeSpace. freeToCaller receives the bytes available to this user,
// which quotas may make less than the free total.
bool DiskFreeSpaceEx(const char* path, uint64_t* freeToCaller) {
  typedef BOOL(WINAPI * Fn)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  Fn fn = kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, "GetDiskFreeSpaceExA"))) : nullptr;
  ULARGE_INTEGER available, total, free;
  if (!fn || !fn(path, &available, &total, &free)) return false;
  *freeToCaller = available.QuadPart;
  return true;
}

bool DiskFreeSpace(const char* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters) {
  DWORD spc, bps, fc, tc;
  if (!GetDiskFreeSpaceA(root, &spc, &bps, &fc, &tc)) return false;
  *sectorsPerCluster = spc;
  *bytesPerSector = bps;
  *freeClusters = fc;
  return true;
}

bool CreateFolder(const char* path) { return CreateDirectoryA(path, nullptr) != FALSE; }

bool RemoveFolder(const char* path) { return RemoveDirectoryA(path) != FALSE; }

bool FolderHoldsOnly(const char* folder, const char* const* names, uint32_t count) {
  char pattern[kMaxPath];
  size_t length = lstrlenA(folder);
  // Three bytes more hold the separator, the star and the terminating zero; a folder ending in a
  // backslash gets only the star.
  if (length + 3 > sizeof pattern) return false;
  lstrcpyA(pattern, folder);
  lstrcatA(pattern, (length > 0 && folder[length - 1] == '\\') ? "*" : "\\*");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  // The loop ends at the first entry not in names, so one stray file is enough to answer false. An
  // empty folder also answers false, because named stays false. With entries "a.ini" and "log.txt"
  // and names holding only "a.ini", others becomes 1 and the result is false.
  int others = 0;
  bool named = false;
  do {
    if (lstrcmpA(data.cFileName, ".") == 0 || lstrcmpA(data.cFileName, "..") == 0) continue;
    bool listed = false;
    // Names are compared without regard to case, and only one listed name needs to be present, not
    // all of them.
    for (uint32_t i = 0; i < count && !listed; ++i) listed = lstrcmpiA(data.cFileName, names[i]) == 0;
    if (listed) named = true;
    else ++others;
  } while (others == 0 && FindNextFileA(find, &data));
  FindClose(find);
  return named && others == 0;
}

bool DeleteFilesWithSuffix(const char* folder, const char* suffix) {
  char path[kMaxPath];
  const int folderLength = lstrlenA(folder), suffixLength = lstrlenA(suffix);
  // The pattern is folder, backslash, star and suffix, and the extra byte is for the terminating
  // zero.
  if (folderLength + 2 + suffixLength >= static_cast<int>(sizeof path)) return false;
  lstrcpyA(path, folder);
  lstrcatA(path, "\\*");
  lstrcatA(path, suffix);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(path, &data);
  // No match means there is nothing to delete, which counts as success.
  if (find == INVALID_HANDLE_VALUE) return true;
  bool all = true;
  do {
    // The pattern also matches by the short name: only the long name counts.
    const int nameLength = lstrlenA(data.cFileName);
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || nameLength < suffixLength ||
        lstrcmpiA(data.cFileName + nameLength - suffixLength, suffix) != 0)
      continue;
    if (folderLength + 1 + nameLength >= static_cast<int>(sizeof path)) {
      all = false;
      continue;
    }
    // Each name is written over the star pattern just after the folder's backslash, reusing the
    // buffer that held the pattern.
    lstrcpyA(path + folderLength + 1, data.cFileName);
    // A failed or skipped deletion does not stop the walk; the remaining files are still tried and
    // the result only says whether all of them went.
    if (!DeleteFileA(path)) all = false;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return all;
}

}  // namespace plat
