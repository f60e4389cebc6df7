/*
 * Validates an uninstaller file image and gives read access to the uninstall log appended behind
 * it. ReadUninstallLog finds where the image's bytes end, requires a texts record there and checks
 * that every following record is whole and ends the file in a terminator; only then should the
 * other functions read from the UninstallLog it fills. The walks (LogWalk over records,
 * LogItemWalk over one record's items) keep pointers into the caller's buffer, so that buffer must
 * outlive them. ResolveLogPath turns a logged folder and name into a full path, first checking
 * each name.
 */
#include "uninstall/log_reader.h"

#include <string.h>

#include "common/bytes.h"
#include "package/format.h"

namespace {

// A counted string at *at inside payload; moves *at past it.
bool TakeCounted(const uint8_t* payload, uint32_t length, uint32_t* at, LogText* text) {
  // Both checks are needed: the two-byte length can fit while its text does not, e.g. payload
  // length 10, *at 8, n 3. On failure *at may already have moved, so callers that must stay
  // unchanged pass a copy.
  if (!RangeWithin(length, *at, uninstall_log::kCountedLengthSize)) return false;
  uint16_t n = ReadU16(payload + *at);
  *at += uninstall_log::kCountedLengthSize;
  if (!RangeWithin(length, *at, n)) return false;
  text->bytes = payload + *at;
  text->length = n;
  *at += n;
  return true;
}

bool TakeByte(const uint8_t* payload, uint32_t length, uint32_t* at, uint8_t* value) {
  if (!RangeWithin(length, *at, 1)) return false;
  *value = payload[(*at)++];
  return true;
}

// Whether the record at offset at of the file is whole: its header and payload lie inside.
bool RecordAt(const uint8_t* data, uint32_t size, uint32_t at, LogRecord* record) {
  if (!RangeWithin(size, at, kRecordHeaderSize)) return false;
  record->type = ReadU16(data + at + record_header::kType);
  record->flags = ReadU16(data + at + record_header::kFlags);
  record->length = ReadU32(data + at + record_header::kLength);
  // The payload check starts after the header, so a length running past the file's end rejects the
  // record.
  if (!RangeWithin(size, at + kRecordHeaderSize, record->length)) return false;
  record->payload = data + at + kRecordHeaderSize;
  return true;
}

// The texts record: u16 version, u16 count, count counted strings filling the payload.
bool IsWholeTextsRecord(const LogRecord& record) {
  // The version is not checked here. Example: count 1 with text "ab" needs a length of exactly 4 +
  // 2 + 2 = 8.
  if (record.type != uninstall_log::kTexts || record.length < 4) return false;
  uint16_t count = ReadU16(record.payload + 2);
  uint32_t at = 4;
  LogText text;
  for (uint16_t i = 0; i < count; ++i)
    if (!TakeCounted(record.payload, record.length, &at, &text)) return false;
  return at == record.length;
}

// Every item of a files, shortcuts, registry keys or folders record fits and fills it.
bool IsWholeItemRecord(const LogRecord& record, uint32_t* fileRecords) {
  LogItemWalk walk;
  if (!BeginItems(record, &walk)) return false;
  switch (record.type) {
    case uninstall_log::kFiles: {
      LogFileRecord file;
      while (NextFileRecord(&walk, &file)) ++*fileRecords;
      break;
    }
    case uninstall_log::kShortcuts: {
      LogShortcutRecord shortcut;
      while (NextShortcutRecord(&walk, &shortcut)) {
      }
      break;
    }
    case uninstall_log::kRegistryKeys: {
      LogRegistryKey key;
      while (NextRegistryKey(&walk, &key)) {
      }
      break;
    }
    case uninstall_log::kFolders: {
      LogText folder;
      while (NextFolderText(&walk, &folder)) {
      }
      break;
    }
    // A record of any other type is accepted with its payload unchecked.
    default: return true;
  }
  return ItemsEndedExactly(walk);
}

// Only the first three characters are compared; the length test and the digit check do the rest.
// Example: "con .txt" has base 4, trimmed to 3, and matches CON; "COM1.log" matches with its '1'.
bool IsDeviceName(const uint8_t* name, uint32_t length) {
  // The part before the first dot, without trailing spaces, is what Windows compares.
  uint32_t base = 0;
  while (base < length && name[base] != '.') ++base;
  while (base > 0 && name[base - 1] == ' ') --base;
  auto upper = [&](uint32_t i) { return static_cast<char>(name[i] >= 'a' && name[i] <= 'z' ? name[i] - 32 : name[i]); };
  auto is = [&](const char* word) {
    for (uint32_t i = 0; i < 3; ++i)
      if (upper(i) != word[i]) return false;
    return true;
  };
  if (base == 3) return is("CON") || is("PRN") || is("AUX") || is("NUL");
  if (base == 4) return (is("COM") || is("LPT")) && name[3] >= '1' && name[3] <= '9';
  return false;
}

}  // namespace

int FindLogStart(const uint8_t* file, uint32_t size, uint32_t* start) {
  // The image must be an MZ file whose new-header offset points at a "PE\0\0" signature and a
  // whole file header.
  if (!RangeWithin(size, 0, pe_image::kNewHeaderOffset + 4) || file[0] != 'M' || file[1] != 'Z') return kLogBadImage;
  uint32_t pe = ReadU32(file + pe_image::kNewHeaderOffset);
  if (!RangeWithin(size, pe, pe_image::kSignatureSize + pe_image::kFileHeaderSize) ||
      memcmp(file + pe, "PE\0\0", pe_image::kSignatureSize) != 0)
    return kLogBadImage;
  const uint8_t* header = file + pe + pe_image::kSignatureSize;
  uint32_t sections = ReadU16(header + pe_image::kSectionCount);
  uint32_t table = pe + pe_image::kSignatureSize + pe_image::kFileHeaderSize;
  uint32_t optional = ReadU16(header + pe_image::kOptionalHeaderSize);
  if (sections == 0 || !RangeWithin(size, table, optional)) return kLogBadImage;
  table += optional;
  if (!RangeWithin(size, table, sections * pe_image::kSectionHeaderSize)) return kLogBadImage;
  // The log begins at the furthest byte the image uses: the end of the section table or the end of
  // any section's raw data. Example: table ends at 0x400, a section at 0x400 of 0x1000 bytes, so
  // start is 0x1400.
  uint32_t end = table + sections * pe_image::kSectionHeaderSize;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint8_t* section = file + table + i * pe_image::kSectionHeaderSize;
    uint32_t raw = ReadU32(section + pe_image::kRawDataPointer);
    uint32_t rawSize = ReadU32(section + pe_image::kRawDataSize);
    if (rawSize == 0) continue;  // uninitialised data has no bytes in the file
    if (!RangeWithin(size, raw, rawSize)) return kLogBadImage;
    if (raw + rawSize > end) end = raw + rawSize;
  }
  *start = end;
  return kLogSound;
}

int ReadUninstallLog(const uint8_t* file, uint32_t size, UninstallLog* log) {
  // The log is cleared and given its data before any check, so on failure it holds the buffer and
  // nothing else.
  memset(log, 0, sizeof *log);
  log->data = file;
  log->size = size;
  if (FindLogStart(file, size, &log->start) != kLogSound) return kLogBadImage;
  LogRecord record;
  uint32_t at = log->start;
  if (!RecordAt(file, size, at, &record) || !IsWholeTextsRecord(record)) return kLogDamaged;
  log->hasTexts = true;
  log->texts = record;
  bool endsInTerminator = false;
  // This loop starts at log->start again, so the texts record is read twice; it passes the item
  // check as an unknown type. A terminator may appear anywhere with a zero length; only the last
  // record decides, and an empty log after the texts record is damaged.
  while (at < size) {
    if (!RecordAt(file, size, at, &record)) return kLogDamaged;
    if (record.type == uninstall_log::kTerminator) {
      if (record.length != 0) return kLogDamaged;
    } else if (!IsWholeItemRecord(record, &log->fileRecords)) {
      return kLogDamaged;
    }
    endsInTerminator = record.type == uninstall_log::kTerminator;
    at += kRecordHeaderSize + record.length;
  }
  return endsInTerminator ? kLogSound : kLogDamaged;
}

// Walks the counted texts from the first on each call; an index at or past the count gives false.
bool GetLogText(const UninstallLog& log, uint32_t index, LogText* text) {
  if (!log.hasTexts) return false;
  uint16_t count = ReadU16(log.texts.payload + 2);
  uint32_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (!TakeCounted(log.texts.payload, log.texts.length, &at, text)) return false;
    if (i == index) return true;
  }
  return false;
}

void BeginLog(const UninstallLog& log, LogWalk* walk) {
  walk->log = &log;
  walk->at = log.start;
}

// Terminator records are skipped, not returned; a broken record ends the walk as if the log ended.
bool NextLogRecord(LogWalk* walk, LogRecord* record) {
  const UninstallLog& log = *walk->log;
  while (walk->at < log.size) {
    if (!RecordAt(log.data, log.size, walk->at, record)) return false;
    walk->at += kRecordHeaderSize + record->length;
    if (record->type != uninstall_log::kTerminator) return true;
  }
  return false;
}

// Records of other types, and those whose item count does not fit, are passed over; the next call
// continues after the record found.
bool NextItemsOfType(LogWalk* walk, uint16_t type, LogItemWalk* items) {
  LogRecord record;
  while (NextLogRecord(walk, &record))
    if (record.type == type && BeginItems(record, items)) return true;
  return false;
}

// A folders record has no count: it is NUL-ended texts closed by an empty one. Every other type
// starts with a u32 item count.
bool BeginItems(const LogRecord& record, LogItemWalk* walk) {
  walk->payload = record.payload;
  walk->length = record.length;
  walk->at = 0;
  walk->left = 0;
  walk->ended = false;
  walk->counted = record.type != uninstall_log::kFolders;
  if (!walk->counted) return true;
  if (!RangeWithin(record.length, 0, uninstall_log::kCountSize)) return false;
  walk->left = ReadU32(record.payload);
  walk->at = uninstall_log::kCountSize;
  return true;
}

// Reads into a local offset and commits only after the whole item is read, so a failed item leaves
// the walk where it was.
bool NextFileRecord(LogItemWalk* walk, LogFileRecord* file) {
  if (walk->left == 0) return false;
  uint32_t at = walk->at;
  if (!TakeCounted(walk->payload, walk->length, &at, &file->folder) ||
      !TakeCounted(walk->payload, walk->length, &at, &file->name) ||
      !TakeByte(walk->payload, walk->length, &at, &file->flags))
    return false;
  walk->at = at;
  --walk->left;
  return true;
}

bool NextShortcutRecord(LogItemWalk* walk, LogShortcutRecord* shortcut) {
  if (walk->left == 0) return false;
  uint32_t at = walk->at;
  if (!TakeByte(walk->payload, walk->length, &at, &shortcut->depth) ||
      !TakeCounted(walk->payload, walk->length, &at, &shortcut->folder) ||
      !TakeCounted(walk->payload, walk->length, &at, &shortcut->actualFolder) ||
      !TakeCounted(walk->payload, walk->length, &at, &shortcut->name))
    return false;
  walk->at = at;
  --walk->left;
  return true;
}

// The u32 root comes before the counted key; it is read only once the key text is known to fit.
bool NextRegistryKey(LogItemWalk* walk, LogRegistryKey* key) {
  if (walk->left == 0 || !RangeWithin(walk->length, walk->at, 4)) return false;
  uint32_t at = walk->at + 4;
  if (!TakeCounted(walk->payload, walk->length, &at, &key->key)) return false;
  key->root = ReadU32(walk->payload + walk->at);
  walk->at = at;
  --walk->left;
  return true;
}

// A text longer than 0xFFFF is refused because LogText holds a 16-bit length. The empty text sets
// ended, after which every call gives false.
bool NextFolderText(LogItemWalk* walk, LogText* folder) {
  if (walk->ended || walk->at >= walk->length) return false;
  const uint8_t* start = walk->payload + walk->at;
  const void* nul = memchr(start, 0, walk->length - walk->at);
  if (!nul) return false;
  uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - start);
  if (n > 0xFFFF) return false;
  walk->at += n + 1;
  if (n == 0) {
    walk->ended = true;
    return false;
  }
  folder->bytes = start;
  folder->length = static_cast<uint16_t>(n);
  return true;
}

bool ItemsEndedExactly(const LogItemWalk& walk) {
  // A folders record ends in its empty text; a counted one after its last item.
  bool itemsDone = walk.counted ? walk.left == 0 : walk.ended;
  return itemsDone && walk.at == walk.length;
}

bool IsSoundLogName(const uint8_t* text, uint32_t length) {
  // At most 255 characters. Names of only dots and spaces, such as ".." or " . ", are refused, as
  // are reserved device names.
  if (length == 0 || length >= 256) return false;
  bool onlyDotsAndSpaces = true;
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t c = text[i];
    if (c < 0x20 || strchr("\\/<>:\"|?*", c)) return false;
    if (c != '.' && c != ' ') onlyDotsAndSpaces = false;
  }
  return !onlyDotsAndSpaces && !IsDeviceName(text, length);
}

// Accepted forms are "C:", "C:\", "C:\a\b", "C:\a\", "." and ".\a". An empty part fails at
// IsSoundLogName, so "C:\\a" and ".\" are refused.
bool IsSoundLogFolder(const uint8_t* text, uint32_t length) {
  uint32_t at;
  if (length >= 2 && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')) && text[1] == ':') {
    if (length == 2 || (length == 3 && text[2] == '\\')) return true;  // a drive root
    if (text[2] != '\\') return false;
    at = 3;
  } else if (length >= 1 && text[0] == '.') {
    if (length == 1) return true;  // the uninstaller's own folder
    if (text[1] != '\\' || length == 2) return false;
    at = 2;
  } else {
    return false;
  }
  // The names, each up to the next backslash; one trailing backslash is allowed.
  while (at < length) {
    uint32_t end = at;
    while (end < length && text[end] != '\\') ++end;
    if (!IsSoundLogName(text + at, end - at)) return false;
    at = end + 1;
    // Without this break the loop would end too, but the break makes plain that one trailing
    // backslash adds no empty name.
    if (end + 1 == length) break;  // a trailing backslash
  }
  return true;
}

// Example: own folder "D:\App\" and ".\Sub" give "D:\App\Sub"; "." alone gives "D:\App". Every
// length check keeps room for the closing NUL.
bool ResolveLogFolder(const LogText& folder, const char* ownFolder, char* out, uint32_t capacity) {
  if (!IsSoundLogFolder(folder.bytes, folder.length) || capacity == 0) return false;
  uint32_t used = 0;
  const uint8_t* rest = folder.bytes;
  uint32_t restLength = folder.length;
  if (folder.bytes[0] == '.') {
    // The uninstaller's folder, then what follows the ".".
    size_t own = strlen(ownFolder);
    while (own > 0 && ownFolder[own - 1] == '\\') --own;
    if (own == 0 || own >= capacity) return false;
    memcpy(out, ownFolder, own);
    used = static_cast<uint32_t>(own);
    rest = folder.bytes + 1;
    restLength = folder.length - 1;
  }
  // restLength is unsigned and used is below capacity here, so capacity - used cannot wrap.
  if (restLength >= capacity - used) return false;
  memcpy(out + used, rest, restLength);
  used += restLength;
  // No trailing backslash, except for a drive root ("C:\"); a bare "C:" becomes "C:\".
  if (used > 3 && out[used - 1] == '\\') --used;
  if (used == 2 && out[1] == ':') {
    if (used + 1 >= capacity) return false;
    out[used++] = '\\';
  }
  out[used] = 0;
  return true;
}

bool ResolveLogPath(const LogText& folder, const LogText& name, const char* ownFolder, char* out, uint32_t capacity) {
  // An empty name gives the folder alone, without a separator.
  if (name.length == 0) return ResolveLogFolder(folder, ownFolder, out, capacity);
  if (!IsSoundLogName(name.bytes, name.length) || !ResolveLogFolder(folder, ownFolder, out, capacity)) return false;
  size_t used = strlen(out);
  // ResolveLogFolder leaves at least two characters, so used - 1 is in range. A backslash is added
  // unless the folder is a drive root: "C:\" and "x.txt" give "C:\x.txt".
  bool slash = out[used - 1] != '\\';
  if (used + slash + name.length >= capacity) return false;
  if (slash) out[used++] = '\\';
  memcpy(out + used, name.bytes, name.length);
  out[used + name.length] = 0;
  return true;
}
