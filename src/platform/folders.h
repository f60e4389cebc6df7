// The system's folders, path names as Windows forms them, and the current folder.
#pragma once
#include "platform/types.h"

namespace plat {

// Shell folder ids (CSIDL values).
constexpr int kCsidlPrograms = 2;
constexpr int kCsidlPersonal = 5;
constexpr int kCsidlStartup = 7;
constexpr int kCsidlStartMenu = 11;
constexpr int kCsidlDesktopDirectory = 16;
constexpr int kCsidlFonts = 20;
constexpr int kCsidlCommonStartMenu = 22;
constexpr int kCsidlCommonPrograms = 23;
constexpr int kCsidlCommonStartup = 24;
constexpr int kCsidlCommonDesktopDirectory = 25;
constexpr int kCsidlAppData = 26;
constexpr int kCsidlLocalAppData = 28;
constexpr int kCsidlCommonAppData = 35;
constexpr int kCsidlProfile = 40;
constexpr int kCsidlCommonDocuments = 46;

// GetWindowsDirectoryA, GetSystemDirectoryA, GetTempPathA (with its trailing backslash): the
// length copied, 0 on failure.
uint32_t WindowsFolder(char* buffer, uint32_t capacity);
uint32_t SystemFolder(char* buffer, uint32_t capacity);
uint32_t TempFolder(char* buffer, uint32_t capacity);

// The path of a shell folder (SHGetSpecialFolderLocation, then SHGetPathFromIDListA into a
// buffer of 260 bytes, the item list freed through the shell's allocator). False when the
// shell has no such folder.
bool ShellFolder(int csidl, char* buffer);

// GetFullPathNameA and GetShortPathNameA: the length of the result (the size needed when the
// buffer is too small), 0 on failure.
uint32_t FullPathName(const char* path, char* buffer, uint32_t capacity);
uint32_t ShortPathName(const char* path, char* buffer, uint32_t capacity);

// FindFirstFileA on path (wildcards allowed): the first match, its name as stored on disk
// (cFileName), attributes and size. False when nothing matches.
struct FoundFile {
  char name[kMaxPath];
  uint32_t attributes;
  uint64_t size;
};
bool FindFirst(const char* path, FoundFile* found);
// The same, for the name alone (at most 260 bytes).
bool FindFirstName(const char* path, char* name);

// GetCurrentDirectoryA / SetCurrentDirectoryA.
uint32_t CurrentFolder(char* buffer, uint32_t capacity);
bool SetCurrentFolder(const char* path);

// GetDiskFreeSpaceExA, looked up at run time: false where the system lacks it or the call
// fails. *freeToCaller: the bytes free for this user.
bool DiskFreeSpaceEx(const char* path, uint64_t* freeToCaller);
// GetDiskFreeSpaceA on a root.
bool DiskFreeSpace(const char* root, uint32_t* sectorsPerCluster, uint32_t* bytesPerSector, uint32_t* freeClusters);

// CreateDirectoryA: false with LastError() (kErrorAlreadyExists, kErrorPathNotFound, ...).
bool CreateFolder(const char* path);
// RemoveDirectoryA: removes an empty folder; false with LastError() (kErrorDirNotEmpty, ...).
bool RemoveFolder(const char* path);
// FindFirstFileA / FindNextFileA over the folder: true when it holds something besides "." and
// "..", and every entry is one of the count names (compared without regard to case); false for
// any other content or no such folder.
bool FolderHoldsOnly(const char* folder, const char* const* names, uint32_t count);
// FindFirstFileA / FindNextFileA over folder\*suffix: deletes every file whose name ends in the
// suffix (compared without regard to case; folders are left alone). False when one could not be
// deleted.
bool DeleteFilesWithSuffix(const char* folder, const char* suffix);

}  // namespace plat
