// The file list: every entry with its flags, destination, data, version, times and strings.
#include <time.h>

#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/file_list.h"
#include "package/format.h"

namespace inspect {

namespace {

// Reads the run-moment field of the flags. Values 0 to 4 have names, with the manifest word in
// brackets; any other value is printed as a number that nothing runs.
std::string Moment(uint32_t flags) {
  static const char* const kMoments[] = {"never", "after the installation (afterInstall)",
                                         "when the finish page opens (finishPage)", "at exit (exit)",
                                         "on request from the finish page (onRequest)"};
  uint32_t m = (flags & entry_flag::kRunMomentMask) >> entry_flag::kRunMomentShift;
  return m < 5 ? kMoments[m] : Fmt("moment %u, which nothing runs", m);
}

// Describes the document-or-program choice first, then the moment, then the extras in a fixed
// order. Delete-after is described as taking effect only when wait is also set.
std::string RunDescription(uint32_t flags) {
  std::string s = (flags & entry_flag::kRunDocument ? "open as a document " : "run as a program ") + Moment(flags);
  if (flags & entry_flag::kRunWait) s += ", wait for it";
  if (flags & entry_flag::kRunDeleteAfter) s += (flags & entry_flag::kRunWait) ? ", then delete it" : ", delete after (needs wait)";
  if (flags & entry_flag::kRunAsk) s += ", ask first";
  if (flags & entry_flag::kRunAfterRestart) s += ", after a restart when one is needed";
  return s;
}

// Only the two low bits count: 1 is minimised, 2 is maximised, and 0 and 3 are normal. Callers
// shift the wanted field down to the bottom bits first.
std::string ShowState(uint32_t bits) {
  switch (bits & 3) {
    case 1: return "minimised";
    case 2: return "maximised";
    default: return "normal";
  }
}

// Describes the second flags word after its hex value. The registration kind combines the two
// registration bits with the selfRegister bit of the first flags. A kind set without selfRegister
// is shown as not registered, and selfRegister alone means a COM server. Bits outside the known
// set are grouped into one "other" value.
std::string SecondFlags(uint32_t flags2, uint32_t flags) {
  std::string s = Hex32(flags2) + ":";
  std::string parts;
  auto add = [&](const std::string& p) { parts += (parts.empty() ? " " : ", ") + p; };
  uint32_t startMenuShow = (flags2 >> entry_flag2::kStartMenuShowShift) & 3, desktopShow = (flags2 >> entry_flag2::kDesktopShowShift) & 3;
  if (startMenuShow) add("start-menu shortcut " + ShowState(startMenuShow));
  if (desktopShow) add("desktop shortcut " + ShowState(desktopShow));
  if (flags2 & entry_flag2::kHidden) add("hidden");
  if (flags2 & entry_flag2::kReadOnly) add("readOnly");
  uint32_t registration = flags2 & (entry_flag2::kRegistryScript | entry_flag2::kTypeLibrary);
  if (registration || (flags & entry_flag::kSelfRegister)) {
    std::string kind = registration == 0                       ? "COM server"
                       : registration == entry_flag2::kRegistryScript ? "registry script"
                       : registration == entry_flag2::kTypeLibrary    ? "type library"
                                                               : "both a registry script and a type library (0x6000)";
    add("registered as " + kind + ((flags & entry_flag::kSelfRegister) ? "" : " (without selfRegister: not registered)"));
  }
  // The framework field indexes kVersions; 0 means no framework installer and adds nothing.
  if (uint32_t fw = (flags2 & entry_flag2::kFrameworkMask) >> entry_flag2::kFrameworkShift) {
    static const char* const kVersions[] = {"", "1.0", "1.1", "2.0", "3.0", "3.5", "4.0", "4.5 or later"};
    add(Fmt(".NET Framework %s installer (skipped when present)", kVersions[fw]));
  }
  // Covers every bit described above, so whatever is left is printed as other and an undescribed
  // bit shows up rather than vanishing.
  const uint32_t known =
      0xFu | entry_flag2::kHidden | entry_flag2::kReadOnly | entry_flag2::kRegistryScript | entry_flag2::kTypeLibrary | entry_flag2::kFrameworkMask;
  if (uint32_t other = flags2 & ~known) add(Fmt("other 0x%X", other));
  return s + (parts.empty() ? " none" : parts);
}

// Turns a Windows FILETIME, 100-nanosecond ticks split into two 32-bit halves, into UTC text.
// Dividing by 10000000 gives seconds, and subtracting 11644473600 moves them from the FILETIME
// epoch to the Unix epoch. Zero means unset; a value gmtime_r cannot convert is shown as raw hex.
std::string FileTime(uint32_t low, uint32_t high) {
  uint64_t ft = (static_cast<uint64_t>(high) << 32) | low;
  if (ft == 0) return "0 (not set)";
  int64_t seconds = static_cast<int64_t>(ft / 10000000) - 11644473600LL;
  time_t t = static_cast<time_t>(seconds);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return Fmt("0x%016llX", static_cast<unsigned long long>(ft));
  char text[40];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

// The flags are checked in this order, so folder-only wins over the two source-folder flags and
// those win over download. A download entry is named by its offset instead of being placed in the
// stream: offset 7 becomes <download prefix>7.bin.
std::string DataDescription(uint16_t kind, uint32_t flags, uint32_t offset, uint32_t length) {
  if (flags & entry_flag::kFolderOnly) return "none (creates its folders only)";
  if (flags & entry_flag::kInSourceFolder) return "none (lies in the setup program's folder, not installed)";
  if (flags & entry_flag::kCopyFromSource) return "copied from the setup program's folder";
  std::string where = flags & entry_flag::kDownload ? "downloaded as <download prefix>" + Fmt("%u.bin", offset) + ", " : "";
  std::string s = Fmt("offset %u, %u byte(s)", offset, length) + (where.empty() ? " in the data stream" : "");
  if (!where.empty()) s = where + Fmt("%u byte(s)", length);
  if (kind & entry::kUninstallerEntry) s += ": the uninstaller's texts";
  if (kind & entry::kPatchEntry) s += ": a patch";
  return s;
}

// One entry of length bytes; throws Damage for a field or text outside it.
FileSummary ShowEntry(const std::string& e, uint32_t index, Report& out) {
  // Every read below throws Damage when a field passes the entry's end; ShowFileList catches it.
  Reader r(e);
  // ShowFileList has already checked the length; it is read here only to move past it.
  r.U32("entry length");
  FileSummary f;
  f.kind = r.U16("kind word");
  uint16_t icon = r.U16("icon index");
  f.flags = r.U32("flags");
  uint32_t flags2 = r.U32("second flags");
  uint32_t destination = r.U32("destination kind");
  uint32_t checksum = r.U32("checksum"), size = r.U32("size");
  f.dataOffset = r.U32("data offset");
  f.dataLength = r.U32("data length");
  r.U32("reserved");
  uint32_t position = r.U32("position");
  uint16_t listNumber = r.U16("list number");
  // Either compare flag means the entry carries a version block, and the times block follows only
  // when the file-times flag is set. The order of these reads must match that layout.
  bool hasVersion = f.flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage);
  bool hasTimes = f.flags & entry_flag::kHasFileTimes;
  uint32_t versionMs = 0, versionLs = 0, versionLanguage = 0, times[entry::kFileTimesSize / 4] = {};
  if (hasVersion) {
    // Read field by field, so that a cut block is reported at the field it cuts.
    versionMs = r.U32("version block");
    versionLs = r.U32("version block");
    // Skips the reserved bytes between the least significant version word and the language.
    r.Skip(entry::kVersionLanguage - entry::kVersionLs - 4, "version block");  // reserved
    versionLanguage = r.U32("version block");
  }
  if (hasTimes)
    for (uint32_t& t : times) t = r.U32("file times");
  std::string strings[entry::kMaxStringCount];
  static const char* const kStringNames[] = {"relative path",   "start-menu folders", "start-menu shortcut name",
                                             "start-menu arguments", "start-menu icon file", "desktop shortcut name",
                                             "desktop arguments", "desktop icon file", "run parameters",
                                             "destination folder"};
  // Only an entry with a named destination folder reads kMaxStringCount strings instead of
  // kStringCount. strings[9], the destination folder, is shown only then; for other entries the
  // unread strings stay empty.
  uint32_t stringCount = destination == kDestNamedFolder ? entry::kMaxStringCount : entry::kStringCount;
  for (uint32_t i = 0; i < stringCount; ++i) strings[i] = r.Text(kStringNames[i]);
  f.path = strings[0];

  out.Line(Fmt("[%u] ", index) + Quote(strings[0]));
  Report::Indent in(out);
  // The uninstaller bit is tested before the patch bit, so an entry with both is shown as the
  // uninstaller.
  std::string kind = f.kind & entry::kUninstallerEntry ? "the uninstaller"
                     : f.kind & entry::kPatchEntry    ? Fmt("patch of entry %u of list %u", position, listNumber)
                                                      : "file";
  const uint32_t kKindBits = entry::kUninstallerEntry | entry::kPatchEntry;
  if (f.kind & ~kKindBits) kind += Fmt(", other kind bits 0x%X", f.kind & ~kKindBits);
  out.Field("kind", kind);
  // For a patch, position names the patched entry, so only other entries are expected to match
  // their own number.
  if (!(f.kind & entry::kPatchEntry) && position != index)
    out.Field("position field", Fmt("%u (the entry is number %u)", position, index));
  out.Field("destination", DestinationKindName(destination));
  if (destination == kDestNamedFolder) out.Field("destination folder", Quote(strings[9]));
  // Windows-version and run bits are left out of the flag list because the next two fields
  // describe them.
  out.Field("flags", DescribeFlags(f.flags & ~(entry_flag::kOsMask | entry_flag::kRunBits), kEntryFlagNames));
  out.Field("windows versions", OsMaskNames(f.flags));
  if (f.flags & entry_flag::kRunBits) out.Field("run", RunDescription(f.flags));
  if (!strings[8].empty()) out.Field("run parameters", Quote(strings[8]));
  out.Field("second flags", SecondFlags(flags2, f.flags));
  out.Field("size", Fmt("%u bytes, checksum 0x%08X", size, checksum));
  out.Field("data", DataDescription(f.kind, f.flags, f.dataOffset, f.dataLength));
  // Each 32-bit half holds two 16-bit parts, high part first: 0x00020005 and 0x00010003 show as
  // 2.5.1.3.
  if (hasVersion)
    out.Field("version", Fmt("%u.%u.%u.%u, language 0x%04X", versionMs >> 16, versionMs & 0xFFFF, versionLs >> 16,
                             versionLs & 0xFFFF, versionLanguage & 0xFFFF));
  if (hasTimes)
    out.Field("file times", "created " + FileTime(times[0], times[1]) + ", accessed " + FileTime(times[2], times[3]) +
                                ", written " + FileTime(times[4], times[5]));
  // A start-menu shortcut is shown when either its name or its folder is set.
  if (!strings[2].empty() || !strings[1].empty())
    out.Field("start-menu shortcut",
              Quote(strings[2]) + " in " + Quote(strings[1]) + (f.flags & entry_flag::kAllUsersStartMenu ? " (all users)" : "") +
                  (strings[3].empty() ? "" : ", arguments " + Quote(strings[3])) +
                  (strings[4].empty() ? "" : ", icon " + Quote(strings[4])) + Fmt(", icon index %u", icon) +
                  ", " + ShowState(flags2 >> entry_flag2::kStartMenuShowShift));
  if (!strings[5].empty())
    out.Field("desktop shortcut", Quote(strings[5]) + (f.flags & entry_flag::kAllUsersDesktop ? " (all users)" : "") +
                                      (strings[6].empty() ? "" : ", arguments " + Quote(strings[6])) +
                                      (strings[7].empty() ? "" : ", icon " + Quote(strings[7])) + ", " +
                                      ShowState(flags2 >> entry_flag2::kDesktopShowShift));
  // Bytes past the last string are shown as a note, not counted as damage.
  if (r.left()) out.Field("unread", Fmt("%zu byte(s) at the end of the entry", r.left()));
  return f;
}

}  // namespace

// Walks the entries by their length fields. A list too short for the count, or an entry length
// that is too short or runs past the end, stops the walk, since the next entry's position is then
// unknown. Damage inside an entry whose length is sound is reported and the walk goes on after it.
// A damaged entry adds no summary, so the result can hold fewer items than the count.
std::vector<FileSummary> ShowFileList(const std::string& list, const std::string& what, Report& out) {
  std::vector<FileSummary> files;
  // file_list::kEntries is where the first entry starts, right after the count; a shorter list
  // cannot even hold the count.
  if (list.size() < file_list::kEntries) {
    out.Problem(Fmt("%s: it holds %zu byte(s), too few for its entry count", what.c_str(), list.size()));
    return files;
  }
  Reader r(list);
  uint32_t count = r.U32("entry count");
  out.Field("entries", Fmt("%u", count));
  size_t pos = file_list::kEntries;
  for (uint32_t i = 0; i < count; ++i) {
    size_t remaining = list.size() - pos;
    // Zero remaining bytes means the count promised more entries than the list holds; a few
    // remaining bytes mean an entry was cut short.
    if (remaining < entry::kFixedSize) {
      out.Problem(Fmt("%s at entry %u (offset %zu): %s", what.c_str(), i, pos,
                      remaining ? Fmt("only %zu byte(s) remain, fewer than an entry's fixed %u", remaining, entry::kFixedSize).c_str()
                                : Fmt("the list ends after %u of its %u entries", i, count).c_str()));
      return files;
    }
    // The length is read with a reader of its own at pos, so it can be checked before the entry is
    // cut out.
    Reader lengthReader(list, pos);
    uint32_t length = lengthReader.U32("entry length");
    if (length < entry::kFixedSize || length > remaining) {
      out.Problem(Fmt("%s at entry %u (offset %zu): its length of %u bytes %s", what.c_str(), i, pos, length,
                      length < entry::kFixedSize ? Fmt("is shorter than the fixed part of %u", entry::kFixedSize).c_str()
                                                 : Fmt("runs past the end of the list (%zu bytes remain)", remaining).c_str()));
      return files;
    }
    try {
      // The substring is exactly the entry's declared length, so a field running past this entry
      // raises Damage instead of reading into the next entry.
      files.push_back(ShowEntry(list.substr(pos, length), i, out));
    } catch (const Damage& d) {
      out.Problem(Fmt("%s at entry %u (offset %zu): %s", what.c_str(), i, pos, d.what()));
    }
    pos += length;
  }
  // Trailing bytes are shown as a note, not counted as a problem.
  if (pos < list.size()) out.Line(Fmt("%zu byte(s) after the last entry, not read by the installer", list.size() - pos));
  return files;
}

}  // namespace inspect
