// Version resources of files, and where the system keeps shared files.
#pragma once
#include "platform/types.h"

namespace plat {

// The file version of the file's version resource (VS_FIXEDFILEINFO dwFileVersionMS and
// dwFileVersionLS, through GetFileVersionInfoA and VerQueryValueA "\"). False when the file
// has no version resource.
bool FileVersion(const char* path, uint32_t* versionMs, uint32_t* versionLs);

// The language of the first entry of "\VarFileInfo\Translation". False when there is none.
bool FileLanguage(const char* path, uint16_t* language);

// Whether a program file carries dialog resource id: the file is loaded as a data file
// (LoadLibraryExA with LOAD_LIBRARY_AS_DATAFILE) and FindResourceA asked for it (RT_DIALOG).
// kNotLoadable when the file cannot be loaded that way.
enum class DialogSearch { kFound, kMissing, kNotLoadable };
DialogSearch FindDialogResource(const char* path, uint16_t id);

// VerFindFileA flags and results.
constexpr uint32_t kVfffIsSharedFile = 0x1;
constexpr uint32_t kVffCurNeDest = 0x1;
constexpr uint32_t kVffFileInUse = 0x2;
constexpr uint32_t kVffBuffTooSmall = 0x4;

// VerFindFileA(flags, fileName, windowsFolder, applicationFolder, current, &currentLength,
// destination, &destinationLength): the folder where a copy of the file is now (current) and
// where it should go (destination), and the kVff* result bits.
uint32_t FindFileFolders(uint32_t flags, const char* fileName, const char* windowsFolder, const char* applicationFolder,
                         char* current, uint32_t* currentLength, char* destination, uint32_t* destinationLength);

}  // namespace plat
