#include "system/uninstall_log.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/install_state.h"
#include "package/format.h"
#include "package/package_state.h"
#include "system/shortcuts.h"
#include "system/system_lists.h"

namespace {

// The last 8 bytes of the open file, when they are a terminator record: its flags, else -1.
// size is the file's size.
int32_t TerminatorFlags(plat::FileHandle file, uint32_t size) {
  if (size == plat::kInvalidPosition || size < kRecordHeaderSize) return -1;
  uint8_t header[kRecordHeaderSize];
  if (SetPosition(file, size - kRecordHeaderSize) == plat::kInvalidPosition) return -1;
  if (ReadExact(file, header, sizeof header) != 0) return -1;
  if (ReadU16(header + record_header::kType) != uninstall_log::kTerminator ||
      ReadU32(header + record_header::kLength) != 0)
    return -1;
  return ReadU16(header + record_header::kFlags);
}

// The length of a text in a buffer of capacity bytes (at most capacity - 1).
uint32_t BoundedLength(const char* text, uint32_t capacity) {
  uint32_t n = 0;
  while (n + 1 < capacity && text[n]) ++n;
  return n;
}

bool PassedOverByLoop(const FileEntry& entry) {
  return (entry.flags & entry_flag::kInSourceFolder) || (entry.flags & g_startup.osClass & entry_flag::kOsMask) == 0;
}

}  // namespace

void PutLogRecordHeader(uint8_t* at, uint16_t type, uint16_t flags, uint32_t length) {
  WriteU16(at + record_header::kType, type);
  WriteU16(at + record_header::kFlags, flags);
  WriteU32(at + record_header::kLength, length);
}

uint32_t PutCountedText(uint8_t* out, const char* text, uint32_t length) {
  WriteU16(out, static_cast<uint16_t>(length));
  memcpy(out + uninstall_log::kCountedLengthSize, text, length);
  return uninstall_log::kCountedLengthSize + length;
}

bool EndsInCompletedLog(const char* path) {
  plat::FileHandle file = OpenExisting(path, kOpenRead);
  if (file == plat::InvalidFile()) return false;
  int32_t flags = TerminatorFlags(file, FileSizeOf(file));
  CloseFile(file);
  return flags >= 0 && (flags & uninstall_log::kComplete);
}

int AppendFileRecord(plat::FileHandle file, uint8_t flags) {
  const char* path = g_text.sharedPath;
  uint32_t pathLength = static_cast<uint32_t>(BoundedLength(path, sizeof g_text.sharedPath));
  const char* slash = nullptr;
  for (uint32_t i = 0; i < pathLength; ++i)
    if (path[i] == '\\') slash = path + i;
  const char* name = slash ? slash + 1 : path;
  uint32_t nameLength = static_cast<uint32_t>(path + pathLength - name);
  uint32_t folderLength = slash ? static_cast<uint32_t>(slash - path) : 0;

  // folder: its length + ".\" + at most the path; name: its length + the path; the flags byte.
  constexpr uint32_t kCounted = uninstall_log::kCountedLengthSize;
  uint8_t record[kCounted + 2 + sizeof g_text.sharedPath + kCounted + sizeof g_text.sharedPath + 1];
  uint32_t at = 0;
  const char* base = g_text.uninstallerFolder;
  uint32_t baseLength = static_cast<uint32_t>(BoundedLength(base, sizeof g_text.uninstallerFolder));
  if (slash && baseLength > 0 && baseLength <= folderLength + 1 && StartsWithTextIgnoringCase(path, base)) {
    if (baseLength == folderLength + 1) {
      at += PutCountedText(record, ".", 1);
    } else {
      uint32_t subLength = folderLength - baseLength;
      WriteU16(record, static_cast<uint16_t>(2 + subLength));
      record[kCounted] = '.';
      record[kCounted + 1] = '\\';
      memcpy(record + kCounted + 2, path + baseLength, subLength);
      at = kCounted + 2 + subLength;
    }
  } else {
    at += PutCountedText(record, path, folderLength);
  }
  at += PutCountedText(record + at, name, nameLength);
  record[at++] = flags;
  return WriteExact(file, record, at);
}

uint8_t LoggedFileFlags(const FileEntry& entry) {
  if (entry.flags & entry_flag::kFolderOnly) return 0;
  uint8_t flags = 0;
  if (entry.destination != kDestInstallFolder && (entry.flags & entry_flag::kSharedCount)) flags |= uninstall_log::kFileShared;
  if (entry.destination == kDestFonts) flags |= uninstall_log::kFileFont;
  if ((entry.flags & entry_flag::kSelfRegister) && (entry.flags2 & (entry_flag2::kRegistryScript | entry_flag2::kTypeLibrary)) == 0)
    flags |= uninstall_log::kFileSelfRegister;
  if (entry.flags & entry_flag::kCheckInUse) flags |= uninstall_log::kFileCheckInUse;
  return flags;
}

bool IsLoggedEntry(const FileEntry& entry) {
  if (g_text.sharedPath[0] == 0) return false;
  // The uninstaller removes itself; it is never one of the files it lists.
  if (g_text.uninstallerPath[0] && SameTextIgnoringCase(g_text.sharedPath, g_text.uninstallerPath)) return false;
  if (entry.flags & entry_flag::kFolderOnly) {
    // A folder entry is listed whether or not its folders existed before, but not when the
    // loop passed it over (not for this system, or on the setup medium): it made nothing there.
    return !PassedOverByLoop(entry);
  }
  if (entry.flags & entry_flag::kKeepOnUninstall) return false;
  switch (EntryResult(entry)) {
    case kResultReplaced:
    case kResultCreated:
    case kResultAtRestart:
    case kResultKept:
      return true;
    default:
      return false;
  }
}

bool IsWellFormedLogBlock(const uint8_t* block, uint32_t size) {
  if (!block) return size == 0;
  uint32_t at = 0;
  while (at < size) {
    if (!RangeWithin(size, at, kRecordHeaderSize)) return false;
    uint16_t type = ReadU16(block + at + record_header::kType);
    uint32_t length = ReadU32(block + at + record_header::kLength);
    if (type == uninstall_log::kTerminator) return false;
    at += kRecordHeaderSize;
    if (!RangeWithin(size, at, length)) return false;
    at += length;
  }
  return true;
}

void WriteUninstallLog() {
  const char* path = g_text.uninstallerPath;
  plat::FileHandle file = OpenExisting(path, kOpenReadWrite);
  uint32_t end = file != plat::InvalidFile() ? FileSizeOf(file) : plat::kInvalidPosition;
  // The log goes over the terminator that ends the file (flags 0 behind the texts of a new
  // uninstaller, flags 2 behind a complete earlier log). A file that does not end in one is not
  // an uninstaller this installation can extend: it is left as it is.
  if (file != plat::InvalidFile() && TerminatorFlags(file, end) < 0) {
    CloseFile(file);
    file = plat::InvalidFile();
  }
  if (file == plat::InvalidFile()) {
    CreateShortcuts(plat::InvalidFile());
    RegisterForRemoval(path);
    return;
  }

  // The file records follow the old terminator; their header replaces it once they are all
  // written, so a write that fails leaves the earlier log ending where it did.
  const uint32_t start = end;
  uint8_t placeholder[uninstall_log::kCountSize] = {0, 0, 0, 0};
  bool written = SetPosition(file, start) == start && WriteExact(file, placeholder, sizeof placeholder) == 0;
  uint32_t count = 0;
  int32_t language = g_run.activeLanguage;
  if (written && language >= 0 && language < kMaxLanguages) {
    FileListWalk walk;
    BeginFileList(g_package.fileLists[language], &walk);
    FileEntry entry;
    while (written && NextEntry(&walk, &entry)) {
      GetDestinationPath(entry);
      if (!IsLoggedEntry(entry)) continue;
      written = AppendFileRecord(file, LoggedFileFlags(entry)) == 0;
      ++count;
    }
  }
  uint32_t after = written ? TellPosition(file) : plat::kInvalidPosition;
  if (after == plat::kInvalidPosition || after < start) written = false;
  if (written) {
    uint8_t header[kRecordHeaderSize + uninstall_log::kCountSize];
    PutLogRecordHeader(header, uninstall_log::kFiles, 0, after - start);
    WriteU32(header + kRecordHeaderSize, count);
    written = SetPosition(file, start - kRecordHeaderSize) == start - kRecordHeaderSize &&
              WriteExact(file, header, sizeof header) == 0 && SetPosition(file, after) == after;
  }
  if (!written) {
    // The files could not all be recorded: the earlier log is kept as it was, and nothing
    // more is added to it.
    CloseFile(file);
    CreateShortcuts(plat::InvalidFile());
    RegisterForRemoval(path);
    return;
  }

  CreateShortcuts(file);
  RegisterForRemoval(path);
  // Whatever the shortcuts did, the rest goes at the end of the file.
  if (SetPositionFromEnd(file, 0) != plat::kInvalidPosition) {
    if (language >= 0 && language < kMaxLanguages) {
      const Block& block = g_package.uninstallData[language];
      if (block.size > 0 && IsWellFormedLogBlock(block.data, block.size)) WriteExact(file, block.data, block.size);
    }
    uint8_t terminator[kRecordHeaderSize];
    PutLogRecordHeader(terminator, uninstall_log::kTerminator, uninstall_log::kComplete, 0);
    WriteExact(file, terminator, sizeof terminator);
  }
  CloseFile(file);
}
