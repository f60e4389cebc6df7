/*
 * Parses file entries out of a file list's bytes and walks a list entry by entry. ParseFileEntry
 * checks every field, optional block and string against the entry's own length. NextEntry moves a
 * FileListWalk on by each parsed length and ends the walk at the first entry that fails.
 * BeginActiveFileList, FindBaseEntry and CheckFileList all build on that walk over g_package's
 * lists.
 */
#include "package/file_list.h"

#include <string.h>

#include "common/bytes.h"
#include "common/run_state.h"

bool ParseFileEntry(uint8_t* entry, uint32_t available, FileEntry* e) {
  // Zeroing first means a false return leaves hasVersion and hasFileTimes false and every string
  // pointer null.
  memset(e, 0, sizeof *e);
  if (available < entry::kFixedSize) return false;
  uint32_t length = ReadU32(entry + entry::kLength);
  // The length must cover the fixed part and stay inside the list: with 100 bytes available, a
  // length of 120 is refused.
  if (length < entry::kFixedSize || length > available) return false;
  e->raw = entry;
  e->length = length;
  e->kind = ReadU16(entry + entry::kKind);
  e->iconIndex = ReadU16(entry + entry::kIconIndex);
  e->flags = ReadU32(entry + entry::kFlags);
  e->flags2 = ReadU32(entry + entry::kFlags2);
  e->destination = ReadU32(entry + entry::kDestination);
  e->checksum = ReadU32(entry + entry::kChecksum);
  e->size = ReadU32(entry + entry::kSize);
  e->dataOffset = ReadU32(entry + entry::kDataOffset);
  e->dataLength = ReadU32(entry + entry::kDataLength);
  e->position = ReadU32(entry + entry::kPosition);
  e->listNumber = ReadU16(entry + entry::kListNumber);
  uint32_t at = entry::kFixedSize;
  // at tracks the offset of the next part: 46 after the fixed part, 66 after a version block, 90
  // if file times follow as well.
  if (e->flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage)) {
    if (!RangeWithin(length, at, entry::kVersionBlockSize)) return false;
    e->hasVersion = true;
    e->versionMs = ReadU32(entry + at + entry::kVersionMs);
    e->versionLs = ReadU32(entry + at + entry::kVersionLs);
    e->languageId = ReadU16(entry + at + entry::kVersionLanguage);
    at += entry::kVersionBlockSize;
  }
  if (e->flags & entry_flag::kHasFileTimes) {
    if (!RangeWithin(length, at, entry::kFileTimesSize)) return false;
    e->hasFileTimes = true;
    for (uint32_t i = 0; i < entry::kFileTimesSize / 4; ++i) e->fileTimes[i] = ReadU32(entry + at + 4 * i);
    at += entry::kFileTimesSize;
  }
  // Only named-folder entries carry a tenth string; for the others strings[9] stays null from the
  // memset.
  uint32_t strings = e->destination == kDestNamedFolder ? entry::kMaxStringCount : entry::kStringCount;
  for (uint32_t i = 0; i < strings; ++i) {
    // Each string's NUL must lie inside the entry; at then moves past it.
    if (!TextWithin(entry, length, at)) return false;
    e->strings[i] = reinterpret_cast<const char*>(entry + at);
    at += static_cast<uint32_t>(strlen(e->strings[i])) + 1;
  }
  return true;
}

void BeginFileList(const Block& list, FileListWalk* walk) {
  if (!list.data || list.size < file_list::kEntries) {
    walk->next = walk->end = nullptr;
    walk->left = 0;
    return;
  }
  walk->next = list.data + file_list::kEntries;
  walk->end = list.data + list.size;
  walk->left = ReadU32(list.data + file_list::kCount);
}

bool NextEntry(FileListWalk* walk, FileEntry* out) {
  if (walk->left == 0 || !walk->next) return false;
  if (!ParseFileEntry(walk->next, static_cast<uint32_t>(walk->end - walk->next), out)) {
    // Zeroing left makes every later call return false as well.
    walk->left = 0;
    return false;
  }
  walk->next += out->length;
  --walk->left;
  return true;
}

void BeginActiveFileList(FileListWalk* walk) {
  static const Block kNoList = {nullptr, 0};
  int32_t a = g_run.activeLanguage;
  BeginFileList(a >= 0 && a < kMaxLanguages ? g_package.fileLists[a] : kNoList, walk);
}

bool FindBaseEntry(const FileEntry& patch, FileEntry* base) {
  if (patch.listNumber >= kMaxLanguages) return false;
  FileListWalk walk;
  BeginFileList(g_package.fileLists[patch.listNumber], &walk);
  // Positions count from 0, so a position at or past the list's count returns false.
  for (uint32_t i = 0; NextEntry(&walk, base); ++i)
    if (i == patch.position) return true;
  return false;
}

bool CheckFileList(const Block& list, uint32_t* count) {
  if (!list.data || list.size < file_list::kEntries) return false;
  FileListWalk walk;
  BeginFileList(list, &walk);
  uint32_t n = walk.left;
  FileEntry e;
  while (walk.left > 0) {
    // A count larger than the entries is refused at the first entry that is not there.
    if (!NextEntry(&walk, &e)) return false;
  }
  *count = n;
  return true;
}
