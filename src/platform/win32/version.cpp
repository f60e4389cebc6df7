// Version resources through version.dll, loaded at start-up from the system folder (system_functions.h).
#include "platform/files.h"
#include "platform/version.h"
#include "platform/win32/system_functions.h"

namespace plat {

namespace {

// The file's version information, in a block to be freed with MemFree; null when it has none.
void* VersionInfo(const char* path) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return nullptr;
  void* block = MemAlloc(size);
  if (block && !GetFileVersionInfoA(path, 0, size, block)) {
    MemFree(block);
    block = nullptr;
  }
  return block;
}

// The value at subBlock when it holds at least minimum bytes.
const void* Query(const void* block, const char* subBlock, UINT minimum) {
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block, subBlock, &value, &length) || !value || length < minimum) return nullptr;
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

DialogSearch FindDialogResource(const char* path, uint16_t id) {
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) return DialogSearch::kNotLoadable;
  bool found = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5)) != nullptr;  // RT_DIALOG
  FreeLibrary(module);
  return found ? DialogSearch::kFound : DialogSearch::kMissing;
}

uint32_t FindFileFolders(uint32_t flags, const char* fileName, const char* windowsFolder, const char* applicationFolder,
                         char* current, uint32_t* currentLength, char* destination, uint32_t* destinationLength) {
  // A missing buffer or length gets a scratch buffer of one byte: the call never writes through null.
  char scratch[2];
  UINT cur = current && currentLength ? *currentLength : 1;
  UINT dest = destination && destinationLength ? *destinationLength : 1;
  char* curBuffer = current && currentLength ? current : &scratch[0];
  char* destBuffer = destination && destinationLength ? destination : &scratch[1];
  // The headers declare the three names as writable; the function only reads them.
  DWORD result = VerFindFileA(flags, const_cast<char*>(fileName), const_cast<char*>(windowsFolder),
                              const_cast<char*>(applicationFolder), curBuffer, &cur, destBuffer, &dest);
  if (current && currentLength) *currentLength = cur;
  if (destination && destinationLength) *destinationLength = dest;
  return result;
}

}  // namespace plat
