// The file entries of a file list, read with every field checked against the list.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "package/package_state.h"

// The flag bits of an entry are format.h's entry_flag and entry_flag2.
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
  uint32_t fileTimes[entry::kFileTimesSize / 4];  // creation, last access, last write: low and high each
  const char* strings[entry::kMaxStringCount];  // 0 relative path ... 8 run parameters; 9 destination folder (kind 8), else null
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

// The base entry of a patch entry: the entry at the patch's position in the file list its list
// number names. False when that list holds no entry there.
bool FindBaseEntry(const FileEntry& patch, FileEntry* base);

// Checks a whole file list: the count, then that many entries each inside the list with its
// fixed part, optional blocks and strings. Bytes after the last entry are ignored. True with
// *count set for a sound list.
bool CheckFileList(const Block& list, uint32_t* count);
