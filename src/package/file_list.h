// The file entries of a file list, read with every field checked against the list.
#pragma once
#include <stdint.h>

#include "package/package_state.h"

// File entry flags.
constexpr uint32_t kFlagCheckInUse = 0x1;
constexpr uint32_t kFlagCompareVersion = 0x2;
constexpr uint32_t kFlagCompareLanguage = 0x4;
constexpr uint32_t kFlagHasFileTimes = 0x8;
constexpr uint32_t kFlagNoCancelAfter = 0x10;
constexpr uint32_t kFlagCopyFromSource = 0x20;
constexpr uint32_t kFlagOnlyIfAbsent = 0x40;
constexpr uint32_t kFlagKeepOnUninstall = 0x80;
constexpr uint32_t kFlagInSourceFolder = 0x100;
constexpr uint32_t kFlagFolderOnly = 0x200;
constexpr uint32_t kFlagSharedCount = 0x400;
constexpr uint32_t kFlagScreenSaver = 0x800;
constexpr uint32_t kFlagSelfRegister = 0x1000;
constexpr uint32_t kFlagOsMask = 0xFE000;
constexpr uint32_t kFlagDownload = 0x200000;
constexpr uint32_t kFlagAllUsersStartMenu = 0x400000;
constexpr uint32_t kFlagAllUsersDesktop = 0x800000;
// When and how the file is run or opened (bits 24-31).
constexpr uint32_t kFlagRunMomentShift = 24;  // bits 24-26
constexpr uint32_t kFlagRunMomentMask = 0x7000000;
constexpr uint32_t kFlagRunDocument = 0x8000000;
constexpr uint32_t kFlagRunWait = 0x10000000;
constexpr uint32_t kFlagRunDeleteAfter = 0x20000000;
constexpr uint32_t kFlagRunAsk = 0x40000000;
constexpr uint32_t kFlagRunAfterRestart = 0x80000000;

// Second flags word.
constexpr uint32_t kFlags2StartMenuShowShift = 0;  // bits 0-1
constexpr uint32_t kFlags2DesktopShowShift = 2;    // bits 2-3
constexpr uint32_t kFlags2Hidden = 0x800;
constexpr uint32_t kFlags2ReadOnly = 0x1000;
constexpr uint32_t kFlags2RegistryScript = 0x2000;
constexpr uint32_t kFlags2TypeLibrary = 0x4000;
constexpr uint32_t kFlags2FrameworkShift = 20;  // bits 20-22
constexpr uint32_t kFlags2FrameworkMask = 0x700000;

struct FileEntry {
  uint8_t* raw;  // the entry in its list (the installation records results in its kind word)
  uint32_t length;
  uint16_t kind;
  uint16_t iconIndex;
  uint32_t flags;
  uint32_t flags2;
  uint32_t destination;
  uint32_t checksum;
  uint32_t size;
  uint32_t dataOffset;
  uint32_t dataLength;
  uint32_t position;
  uint16_t listNumber;
  bool hasVersion;
  uint32_t versionMs;
  uint32_t versionLs;
  uint16_t languageId;
  bool hasFileTimes;
  uint32_t fileTimes[6];  // creation, last access, last write: low and high each
  const char* strings[10];  // 0 relative path ... 8 run parameters; 9 destination folder (kind 8), else null
};

// Reads the entry at entry, which has available bytes up to the end of its list. False for an
// entry whose size, optional parts or strings do not fit inside it.
bool ParseFileEntry(uint8_t* entry, uint32_t available, FileEntry* out);

// Walks a file list: u32 count, then the entries. The loader keeps only lists that
// CheckFileList accepts, so a walk over a loaded list reads every entry the count names.
struct FileListWalk {
  uint8_t* next;
  uint8_t* end;
  uint32_t left;
};
void BeginFileList(const Block& list, FileListWalk* walk);
// The active language's file list (an empty walk when it has none).
void BeginActiveFileList(FileListWalk* walk);
// The next entry, every field checked against the list; false at the end of the list (or at an
// entry that does not fit it, which ends the walk).
bool NextEntry(FileListWalk* walk, FileEntry* out);

// Checks a whole file list: the count, then that many entries each inside the list with its
// fixed part, optional blocks and strings. Bytes after the last entry are ignored. True with
// *count set for a sound list.
bool CheckFileList(const Block& list, uint32_t* count);
