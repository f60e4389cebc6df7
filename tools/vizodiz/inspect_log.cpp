// The uninstall log at the end of an installed uninstaller. The file holds the uninstaller's
// image and then the log's records, with nothing that says where the image ends. The records
// cannot be walked backwards from the terminator, so the log's start is found forwards: the
// first texts record (4660) from which a chain of whole record headers ends exactly in the
// terminator record that ends the file. Every length is checked against the file before it is
// followed; when no chain ends at the terminator, the longest chain from a texts record is
// shown up to where it breaks, and the break is reported.
#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"
#include "string_bytes.h"

namespace inspect {

namespace {

constexpr size_t kHeader = kRecordHeaderSize;

struct Chain {
  size_t start = 0;
  size_t end = 0;        // where the walk stopped: the offset of the record it could not take
  bool complete = false;  // it ends in the terminator that ends the file
  size_t records = 0;
};

// Walks whole records from start. A terminator ends the walk; it completes the chain when it
// is the file's last 8 bytes and has no payload.
Chain Walk(const std::string& file, size_t start) {
  Chain c;
  c.start = start;
  size_t at = start;
  while (at <= file.size() && file.size() - at >= kHeader) {
    uint16_t type = ReadU16(file, at + record_header::kType);
    uint32_t length = ReadU32(file, at + record_header::kLength);
    if (type == uninstall_log::kTerminator) {
      c.complete = length == 0 && at + kHeader == file.size();
      if (c.complete) ++c.records;
      c.end = c.complete ? file.size() : at;
      return c;
    }
    if (length > file.size() - at - kHeader) break;
    at += kHeader + length;
    ++c.records;
  }
  c.end = at;
  return c;
}

// A counted string: u16 length, then the text.
std::string CountedText(Reader& r, const char* field) {
  uint16_t length = r.U16(field);
  return r.Raw(length, field);
}

// A texts record whose counted strings fill its payload exactly: a candidate for the log's start.
bool TextsParse(const std::string& file, size_t at) {
  uint32_t length = ReadU32(file, at + record_header::kLength);
  if (length > file.size() - at - kHeader) return false;
  std::string payload = file.substr(at + kHeader, length);
  try {
    Reader r(payload);
    r.U16("texts version");
    uint16_t count = r.U16("text count");
    for (uint16_t i = 0; i < count; ++i) CountedText(r, "text");
    return r.AtEnd();
  } catch (const Damage&) {
    return false;
  }
}

const char* const kTextRoles[] = {"window title",
                                  "question before removing",
                                  "success message",
                                  "button Yes",
                                  "button Yes to all",
                                  "button No",
                                  "button No to all",
                                  "out of memory",
                                  "damaged log",
                                  "write-protected file",
                                  "unused system file",
                                  "progress: files",
                                  "progress: shortcuts",
                                  "progress: folders",
                                  "progress: registry keys",
                                  "files in use"};

void ShowTexts(const std::string& payload, Report& out) {
  Reader r(payload);
  uint16_t version = r.U16("texts version");
  uint16_t count = r.U16("text count");
  out.Line(Fmt("uninstaller texts, version %u, %u text(s)", version, count));
  Report::Indent in(out);
  for (uint16_t i = 0; i < count; ++i) {
    std::string text;
    try {
      text = CountedText(r, "text");
    } catch (const Damage& d) {
      throw Damage(Fmt("at text %u of %u: %s", i, count, d.what()));
    }
    const char* role = i < sizeof kTextRoles / sizeof *kTextRoles ? kTextRoles[i] : "(no role)";
    out.Line(Fmt("[%u] %s: ", i, role) + Quote(text));
  }
  if (!r.AtEnd()) out.Line(Fmt("%zu byte(s) after the last text", r.left()));
}

std::string FileFlags(uint8_t flags) {
  static const struct {
    uint8_t flag;
    const char* name;
  } kNames[] = {{uninstall_log::kFileShared, "shared file (reference count raised)"},
                {uninstall_log::kFileFont, "font"},
                {uninstall_log::kFileSelfRegister, "self-registered COM server"},
                {uninstall_log::kFileCheckInUse, "checked for use"}};
  std::string s;
  for (int bit = 0; bit < 8; ++bit) {
    const uint8_t flag = static_cast<uint8_t>(1u << bit);
    if (!(flags & flag)) continue;
    if (!s.empty()) s += ", ";
    const char* name = nullptr;
    for (const auto& n : kNames)
      if (n.flag == flag) name = n.name;
    s += name ? std::string(name) : Fmt("bit 0x%02X", flag);
  }
  return s;
}

void ShowFiles(const std::string& payload, Report& out) {
  Reader r(payload);
  uint32_t count = r.U32("file count");
  out.Line(Fmt("installed files: %u", count));
  Report::Indent in(out);
  for (uint32_t i = 0; i < count; ++i) {
    try {
      std::string folder = CountedText(r, "folder");
      std::string name = CountedText(r, "file name");
      uint8_t flags = r.U8("file flags");
      std::string line = Fmt("[%u] ", i) + Quote(folder) + " " + Quote(name);
      if (flags) line += " (" + FileFlags(flags) + ")";
      out.Line(line);
    } catch (const Damage& d) {
      throw Damage(Fmt("at file %u of %u: %s", i, count, d.what()));
    }
  }
  if (!r.AtEnd()) throw Damage(Fmt("%zu byte(s) after the last of %u file(s)", r.left(), count));
}

void ShowShortcuts(const std::string& payload, Report& out) {
  Reader r(payload);
  uint32_t count = r.U32("shortcut count");
  out.Line(Fmt("shortcuts: %u", count));
  Report::Indent in(out);
  for (uint32_t i = 0; i < count; ++i) {
    try {
      uint8_t depth = r.U8("depth");
      std::string folder = CountedText(r, "folder");
      std::string actual = CountedText(r, "actual folder");
      std::string name = CountedText(r, "shortcut name");
      std::string line = Fmt("[%u] ", i) + Quote(folder) + " " + Quote(name) + Fmt(", depth %u", depth);
      if (!actual.empty()) line += ", stored in " + Quote(actual);
      out.Line(line);
    } catch (const Damage& d) {
      throw Damage(Fmt("at shortcut %u of %u: %s", i, count, d.what()));
    }
  }
  if (!r.AtEnd()) throw Damage(Fmt("%zu byte(s) after the last of %u shortcut(s)", r.left(), count));
}

// Shows the records of a chain; a record whose content does not parse is reported and the
// walk goes on with the next record (the headers of the chain were all checked).
void ShowChain(const std::string& file, const Chain& chain, Report& out) {
  size_t at = chain.start;
  while (at < chain.end) {
    uint16_t type = ReadU16(file, at + record_header::kType);
    uint16_t flags = ReadU16(file, at + record_header::kFlags);
    uint32_t length = ReadU32(file, at + record_header::kLength);
    out.Section(Fmt("record at offset %zu: type %u, %u byte(s)", at, type, length));
    if (type == uninstall_log::kTerminator) {
      out.Line(Fmt("terminator, flags 0x%04X: ", flags) + ((flags & uninstall_log::kComplete)
                                                                ? std::string("the log is complete")
                                                                : std::string("the log holds only the texts so far")));
      break;
    }
    std::string payload = file.substr(at + kHeader, length);
    if (flags) out.Line(Fmt("record flags 0x%04X (the installer writes 0)", flags));
    try {
      switch (type) {
        case uninstall_log::kTexts: ShowTexts(payload, out); break;
        case uninstall_log::kFiles: ShowFiles(payload, out); break;
        case uninstall_log::kShortcuts: ShowShortcuts(payload, out); break;
        default: ShowLogRecord(type, payload, out);
      }
    } catch (const Damage& d) {
      out.Problem(Fmt("record at offset %zu: %s", at, d.what()));
    }
    at += kHeader + length;
  }
}

}  // namespace

bool EndsInLogTerminator(const std::string& file) {
  if (file.size() < kHeader) return false;
  size_t at = file.size() - kHeader;
  return ReadU16(file, at + record_header::kType) == uninstall_log::kTerminator && ReadU32(file, at + record_header::kLength) == 0;
}

void ShowUninstallLog(const std::string& file, const std::string& name, Report& out) {
  out.Section(name);
  out.Field("size", Fmt("%zu bytes", file.size()));
  // The first texts record from which the records end exactly at the final terminator.
  Chain best;
  bool found = false, any = false;
  for (size_t at = 0; at + kHeader <= file.size(); ++at) {
    if (ReadU16(file, at + record_header::kType) != uninstall_log::kTexts || !TextsParse(file, at)) continue;
    Chain c = Walk(file, at);
    if (c.complete) {
      best = c;
      found = true;
      break;
    }
    if (!any || c.end - c.start > best.end - best.start) best = c;
    any = true;
  }
  if (!found && !any) {
    out.Problem("no uninstaller texts record (4660) starts a log in this file");
    return;
  }
  uint32_t terminatorFlags =
      EndsInLogTerminator(file) ? ReadU16(file, file.size() - kHeader + record_header::kFlags) : 0;
  ShowUninstallerImage(file.substr(0, best.start), out);
  out.Field("log", Fmt("%zu record(s) from offset %zu", best.records, best.start));
  if (found) {
    out.Field("state", (terminatorFlags & uninstall_log::kComplete) ? "complete"
                                                                    : "only the texts (the installation did not finish)");
  }
  ShowChain(file, best, out);
  if (!found) {
    out.Section("damage");
    out.Problem(Fmt("the records from offset %zu break off at offset %zu: ", best.start, best.end) +
                (best.end + kHeader > file.size() ? std::string("a record header is cut off by the end of the file")
                 : ReadU16(file, best.end + record_header::kType) == uninstall_log::kTerminator
                     ? std::string("a terminator that does not end the file")
                     : Fmt("a record of type %u claims %u byte(s), more than the file holds", ReadU16(file, best.end + record_header::kType),
                           ReadU32(file, best.end + record_header::kLength))));
  }
}

}  // namespace inspect
