/*
 * Wraps the Windows file, error, heap, attribute, time, rename and copy calls behind the portable
 * plat functions. Handles from FileOpen feed the read, write, seek, time and rename functions and
 * end with FileClose. SetFileInformationByHandle is looked up once at run time, so RenameAccess
 * and RenameOpenFile work only where kernel32 exports it; callers open the file with the access
 * RenameAccess returns before renaming it.
 */
#include <windows.h>

#include "platform/files.h"

namespace plat {

FileHandle FileOpen(const char* path, uint32_t access, uint32_t share, uint32_t disposition) {
  HANDLE h = CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Windows reports failure as INVALID_HANDLE_VALUE, not null, so it is mapped to the portable
  // InvalidFile() value that callers test against.
  return h == INVALID_HANDLE_VALUE ? InvalidFile() : static_cast<FileHandle>(h);
}

bool FileClose(FileHandle file) { return CloseHandle(file) != 0; }

bool FileRead(FileHandle file, void* buffer, uint32_t size, uint32_t* done) {
  DWORD n = 0;
  // The count is stored even when the read fails, so done holds whatever ReadFile reported, zero
  // when nothing was read.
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
  // On failure position is left as it was; on success it holds the new offset from the start of
  // the file.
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

// HEAP_ZERO_MEMORY means every block starts filled with zeros.
void* MemAlloc(size_t size) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size); }
void MemFree(void* block) { HeapFree(GetProcessHeap(), 0, block); }
void MemCompact() { HeapCompact(GetProcessHeap(), 0); }

}  // namespace plat

namespace plat {

uint32_t FileAttributes(const char* path) { return GetFileAttributesA(path); }
bool SetAttributes(const char* path, uint32_t attributes) { return SetFileAttributesA(path, attributes) != FALSE; }

// The 64-bit value is split into its halves: 0x100000002 gives dwHighDateTime 1 and dwLowDateTime
// 2, and FromFileTime joins them back the same way.
static FILETIME ToFileTime(uint64_t value) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(value);
  t.dwHighDateTime = static_cast<DWORD>(value >> 32);
  return t;
}

static uint64_t FromFileTime(const FILETIME& t) {
  return static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

// A null pointer leaves its FILETIME unset and passes null to SetFileTime, which leaves that time
// on the file unchanged.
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

// Only the read-only attribute is checked, not the folder's access rights; any failure of
// GetFileAttributesA is reported as kErrorFileNotFound.
uint32_t WriteAccessTest(const char* path) {
  DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return kErrorFileNotFound;
  return (attributes & FILE_ATTRIBUTE_READONLY) ? kErrorAccessDenied : 0;
}

bool MovePath(const char* from, const char* to) { return MoveFileA(from, to) != 0; }

namespace {

// SetFileInformationByHandle, where kernel32 has it.
typedef BOOL(WINAPI* SetFileInformationFn)(HANDLE, int, void*, DWORD);

// looked is set before the lookup, so a missing export is not searched for again; every later call
// returns the same cached pointer or null.
SetFileInformationFn SetFileInformation() {
  static SetFileInformationFn fn = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (kernel)
      fn = reinterpret_cast<SetFileInformationFn>(
          reinterpret_cast<void*>(GetProcAddress(kernel, "SetFileInformationByHandle")));
  }
  return fn;
}

constexpr int kFileRenameInfo = 3;

// FILE_RENAME_INFO with room for a full path.
struct RenameInfo {
  BOOLEAN replaceIfExists;
  HANDLE rootDirectory;
  DWORD fileNameLength;  // in bytes, without the terminating zero
  WCHAR fileName[MAX_PATH];
};

}  // namespace

// Renaming through a handle needs delete access, so callers add this to the access they open with;
// zero when renaming by handle is not available.
uint32_t RenameAccess() { return SetFileInformation() ? kDeleteAccess : 0; }

bool RenameOpenFile(FileHandle file, const char* to) {
  SetFileInformationFn fn = SetFileInformation();
  if (!fn) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  RenameInfo info;
  ZeroMemory(&info, sizeof info);
  // The name is converted with the code page the ANSI file functions are using. n counts the
  // terminating zero, and a name too long for MAX_PATH wide characters makes the conversion fail.
  int n = MultiByteToWideChar(AreFileApisANSI() ? CP_ACP : CP_OEMCP, 0, to, -1, info.fileName, MAX_PATH);
  if (n <= 0) return false;
  // With replaceIfExists false the rename fails when the target name already exists.
  info.replaceIfExists = FALSE;
  // For "C:\a.txt" n is 9, so fileNameLength is 16 bytes and size is the offset of fileName plus
  // 18 bytes.
  info.fileNameLength = static_cast<DWORD>(n - 1) * sizeof(WCHAR);
  DWORD size = static_cast<DWORD>(offsetof(RenameInfo, fileName) + static_cast<size_t>(n) * sizeof(WCHAR));
  return fn(file, kFileRenameInfo, &info, size) != 0;
}

bool CopyPath(const char* from, const char* to, bool failIfExists) {
  return CopyFileA(from, to, failIfExists ? TRUE : FALSE) != 0;
}

bool MovePathAtRestart(const char* from, const char* to, bool replace) {
  // The move is only recorded now and carried out at the next restart; replace adds
  // MOVEFILE_REPLACE_EXISTING so an existing target is overwritten then.
  DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExA(from, to, flags) != 0;
}

}  // namespace plat
