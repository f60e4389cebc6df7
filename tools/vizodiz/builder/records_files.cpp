// File list and the uninstaller entry's data.
#include "builder/builder.h"
#include "builder/bytes.h"
#include "package/format.h"
#include "builder/records.h"

namespace builder {

// The first u32 is a placeholder that PutU32 fills at the end with the entry's total byte length.
// The version block is written only when either compare flag is set, and the three file times only
// when kHasFileTimes is set. An entry whose destination is kDestNamedFolder writes kMaxStringCount
// strings; every other entry writes kStringCount.
std::string EncodeFileEntry(const FileEntry& e) {
  ByteWriter w;
  w.U32(0);  // the entry's length, below
  w.U16(e.kind);
  w.U16(e.iconIndex);
  w.U32(e.flags);
  w.U32(e.flags2);
  w.U32(e.destination);
  w.U32(e.checksum);
  w.U32(e.size);
  w.U32(e.dataOffset);
  w.U32(e.dataLength);
  w.U32(0);  // reserved
  w.U32(e.position);
  w.U16(e.listNumber);
  if (e.flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage)) {
    w.U32(e.versionMS);
    w.U32(e.versionLS);
    // Pads from the end of versionLS (kVersionLs + 4) up to entry::kVersionLanguage, so the
    // language always lands at its fixed offset.
    w.Zeros(entry::kVersionLanguage - entry::kVersionLs - 4);  // reserved
    // Only the low 16 bits of the language are kept.
    w.U32(e.versionLanguage & 0xFFFF);
  }
  if (e.flags & entry_flag::kHasFileTimes) {
    w.U64(e.times.creation);
    w.U64(e.times.lastAccess);
    w.U64(e.times.lastWrite);
  }
  size_t strings = e.destination == kDestNamedFolder ? entry::kMaxStringCount : entry::kStringCount;
  for (size_t i = 0; i < strings; ++i) w.Text(e.strings[i]);
  // Offset() is now the full entry length, including the length field itself.
  w.PutU32(entry::kLength, w.Offset());
  return w.Take();
}

std::string EncodeFileList(const std::vector<FileEntry>& entries) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(entries.size()));
  for (const FileEntry& e : entries) w.Raw(EncodeFileEntry(e));
  return w.Take();
}

// Counts and lengths are u16, so anything above 65535 throws rather than being truncated. The body
// is built first because its size goes into the record header. The result always ends with a
// zero-length terminator record.
std::string EncodeUninstallerTexts(const std::vector<std::string>& texts) {
  if (texts.size() > 0xFFFF) throw BuildError("too many uninstaller texts");
  ByteWriter body;
  body.U16(uninstall_log::kTextsVersion);
  body.U16(static_cast<uint16_t>(texts.size()));
  for (const std::string& t : texts) {
    if (t.size() > 0xFFFF) throw BuildError("an uninstaller text is longer than 65535 bytes");
    body.U16(static_cast<uint16_t>(t.size()));
    body.Raw(t);
  }
  ByteWriter w;
  w.Raw(RecordHeader(uninstall_log::kTexts, 0, body.Offset()));
  w.Raw(body.Data());
  w.Raw(RecordHeader(uninstall_log::kTerminator, 0, 0));
  return w.Take();
}

}  // namespace builder
