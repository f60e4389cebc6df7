// Version resources through version.dll, loaded at run time from the system folder: imported
// statically, the library would be looked for beside the program first.
#include <windows.h>
#include <winver.h>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/version.h"

namespace plat {

namespace {

typedef DWORD(WINAPI* SizeFn)(LPCSTR, LPDWORD);
typedef BOOL(WINAPI* InfoFn)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL(WINAPI* QueryFn)(LPCVOID, LPCSTR, LPVOID*, PUINT);
typedef DWORD(WINAPI* FindFn)(DWORD, LPCSTR, LPCSTR, LPCSTR, LPSTR, PUINT, LPSTR, PUINT);

struct VersionLibrary {
  bool tried;
  SizeFn size;
  InfoFn info;
  QueryFn query;
  FindFn find;
};

VersionLibrary g_version;

template <typename Fn>
Fn Function(LibraryHandle library, const char* name) {
  return reinterpret_cast<Fn>(LibraryFunction(library, name));
}

// Loaded once and kept for the rest of the run.
const VersionLibrary& Library() {
  if (g_version.tried) return g_version;
  g_version.tried = true;
  LibraryHandle library = LoadSystemLibrary("version.dll");
  if (!library) return g_version;
  g_version.size = Function<SizeFn>(library, "GetFileVersionInfoSizeA");
  g_version.info = Function<InfoFn>(library, "GetFileVersionInfoA");
  g_version.query = Function<QueryFn>(library, "VerQueryValueA");
  g_version.find = Function<FindFn>(library, "VerFindFileA");
  return g_version;
}

// The file's version information, in a block to be freed with MemFree; null when it has none.
void* VersionInfo(const char* path) {
  const VersionLibrary& v = Library();
  if (!v.size || !v.info || !v.query) return nullptr;
  DWORD handle = 0;
  DWORD size = v.size(path, &handle);
  if (size == 0) return nullptr;
  void* block = MemAlloc(size);
  if (block && !v.info(path, 0, size, block)) {
    MemFree(block);
    block = nullptr;
  }
  return block;
}

// The value at subBlock when it holds at least minimum bytes.
const void* Query(const void* block, const char* subBlock, UINT minimum) {
  void* value = nullptr;
  UINT length = 0;
  if (!Library().query(block, subBlock, &value, &length) || !value || length < minimum) return nullptr;
  return value;
}

}  // namespace

bool FileVersion(const char* path, uint32_t* versionMs, uint32_t* versionLs) {
  void* block = VersionInfo(path);
  if (!block) return false;
  const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(Query(block, "\\", sizeof(VS_FIXEDFILEINFO)));
  bool found = info && info->dwSignature == 0xFEEF04BD;
  if (found) {
    *versionMs = info->dwFileVersionMS;
    *versionLs = info->dwFileVersionLS;
  }
  MemFree(block);
  return found;
}

bool FileLanguage(const char* path, uint16_t* language) {
  void* block = VersionInfo(path);
  if (!block) return false;
  const WORD* translation = static_cast<const WORD*>(Query(block, "\\VarFileInfo\\Translation", 4));
  if (translation) *language = translation[0];
  MemFree(block);
  return translation != nullptr;
}

uint32_t FindFileFolders(uint32_t flags, const char* fileName, const char* windowsFolder, const char* applicationFolder,
                         char* current, uint32_t* currentLength, char* destination, uint32_t* destinationLength) {
  // A missing buffer or length gets a scratch buffer of one byte: the call never writes through null.
  char scratch[2];
  UINT cur = current && currentLength ? *currentLength : 1;
  UINT dest = destination && destinationLength ? *destinationLength : 1;
  char* curBuffer = current && currentLength ? current : &scratch[0];
  char* destBuffer = destination && destinationLength ? destination : &scratch[1];
  const VersionLibrary& v = Library();
  DWORD result = 0;
  if (v.find) {
    result = v.find(flags, fileName, windowsFolder, applicationFolder, curBuffer, &cur, destBuffer, &dest);
  } else {  // without version.dll: nothing found, no recommendation
    if (cur) curBuffer[0] = 0;
    if (dest) destBuffer[0] = 0;
    cur = dest = 1;
  }
  if (current && currentLength) *currentLength = cur;
  if (destination && destinationLength) *destinationLength = dest;
  return result;
}

}  // namespace plat
