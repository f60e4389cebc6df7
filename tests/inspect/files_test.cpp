// The file list as `vizodiz info` shows it: every field of an entry, its optional parts, and
// entries that do not fit their list.
#include <gtest/gtest.h>

#include "inspect.h"
#include "inspect/inspect_test_util.h"

using namespace inspect;
using namespace inspect_test;

namespace {

// Mirrors one encoded file-list entry; the default flags 0xFE000 set every Windows-version bit,
// since the cases show that flags 0 make an entry apply to no version.
struct Entry {
  uint16_t kind = 0, icon = 0;
  uint32_t flags = 0xFE000, flags2 = 0, destination = 0, checksum = 0, size = 0, offset = 0, length = 0;
  uint32_t position = 0;
  uint16_t list = 0;
  std::vector<uint32_t> optional;  // version block and file times, as u32 values
  // Nine strings by default; a tenth, the destination folder, is read only for destination 8.
  std::vector<std::string> strings = std::vector<std::string>(9);
};

// Layout: u32 entry length, u16 kind, u16 icon, nine u32 values (the eighth always 0 here), u16
// list, the optional u32 values, then the strings; the part before the optional values is the
// fixed 46 bytes.
Bytes Encode(const Entry& e) {
  Bytes b;
  PutU32(b, 0);
  PutU16(b, e.kind);
  PutU16(b, e.icon);
  for (uint32_t v : {e.flags, e.flags2, e.destination, e.checksum, e.size, e.offset, e.length, 0u, e.position}) PutU32(b, v);
  PutU16(b, e.list);
  for (uint32_t v : e.optional) PutU32(b, v);
  for (const std::string& s : e.strings) PutText(b, s);
  // The length is patched in last and counts the whole entry, its own four bytes included.
  SetU32(b, 0, static_cast<uint32_t>(b.size()));
  return b;
}

// The count is written apart from the entries, so that a list can claim more entries than it
// holds.
Bytes FileList(const std::vector<Bytes>& entries, uint32_t count) {
  Bytes b;
  PutU32(b, count);
  for (const Bytes& e : entries) b += e;
  return b;
}
Bytes FileList(const std::vector<Bytes>& entries) { return FileList(entries, static_cast<uint32_t>(entries.size())); }

}  // namespace

// One entry with every optional part; the expected texts show how each field is decoded and which
// flag bits are split out into the run and Windows-version lines.
TEST(InspectFileList, ShowsEveryFieldOfAnEntry) {
  Entry e;
  // Only 0x1, 0x2, 0x8 and 0x400000 appear on the flags line as 0x0040000B; the version bits
  // 0x40000 and 0x80000 and the run bits go to their own lines.
  e.flags = 0x1 | 0x2 | 0x8 | 0x40000 | 0x80000 | 0x400000 | 0x42000000 | 0x10000000;  // run at finish page, wait, ask
  // These bits add up to the 0x00601009 the report shows; the bits from 20 up hold the value 6.
  e.flags2 = 0x1 | 0x8 | 0x1000 | (6u << 20);
  e.destination = 8;
  e.checksum = 0xC3C7BBEB;
  e.size = 58;
  e.offset = 100;
  e.length = 89;
  e.icon = 2;
  // Version 2.1.0.7, 8 unread bytes, language 0x0409; then creation, access and write times:
  // 2000-01-01 00:00:00 UTC is 125911584000000000 in 100 ns steps since 1601.
  const uint64_t y2k = 125911584000000000ULL;
  e.optional = {0x00020001, 0x00000007, 0xAAAAAAAA, 0xBBBBBBBB, 0x0409,
                static_cast<uint32_t>(y2k), static_cast<uint32_t>(y2k >> 32), 0, 0,
                static_cast<uint32_t>(y2k), static_cast<uint32_t>(y2k >> 32)};
  // Strings 1 to 5 feed the two shortcuts, string 8 the run parameters and string 9 the
  // destination folder, as the expected lines show.
  e.strings = {"Tool.exe", "Tool;#Startup#", "Tool.lnk", "/quiet", "Tool.exe", "Desk.lnk", "", "", "--first", "#AppData#\\Tool"};
  Report r;
  std::vector<FileSummary> files = ShowFileList(FileList({Encode(e)}), "file list", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].path, "Tool.exe");
  EXPECT_EQ(files[0].dataOffset, 100u);
  EXPECT_EQ(files[0].dataLength, 89u);
  for (const char* part : {
           "[0] \"Tool.exe\"",
           "destination               8 folder (the folder in string 9)",
           "destination folder        \"#AppData#\\Tool\"",
           "flags                     0x0040000B: checkInUse, compareVersion, hasFileTimes, allUsersStartMenu",
           "windows versions          Windows XP, Windows Vista and later",
           "run                       run as a program when the finish page opens (finishPage), wait for it, ask first",
           "run parameters            \"--first\"",
           "second flags              0x00601009: start-menu shortcut minimised, desktop shortcut maximised, readOnly, "
           ".NET Framework 4.0 installer (skipped when present)",
           "size                      58 bytes, checksum 0xC3C7BBEB",
           "data                      offset 100, 89 byte(s) in the data stream",
           "version                   2.1.0.7, language 0x0409",
           "file times                created 2000-01-01 00:00:00 UTC, accessed 0 (not set), written 2000-01-01 00:00:00 UTC",
           "start-menu shortcut       \"Tool.lnk\" in \"Tool;#Startup#\" (all users), arguments \"/quiet\", icon \"Tool.exe\", "
           "icon index 2, minimised",
           "desktop shortcut          \"Desk.lnk\", maximised",
       })
    EXPECT_TRUE(Shows(r, part));
}

TEST(InspectFileList, KindsAndWhereTheDataComesFrom) {
  struct Case {
    uint16_t kind;
    uint32_t flags;
    std::string kindShown, dataShown;
  } cases[] = {
      {0, 0xFE000, "kind                      file", "offset 7, 9 byte(s) in the data stream"},
      {2, 0xFE000, "the uninstaller", "offset 7, 9 byte(s) in the data stream: the uninstaller's texts"},
      {1, 0xFE000, "patch of entry 3 of list 1", "in the data stream: a patch"},
      {0, 0xFE000 | 0x200, "file", "none (creates its folders only)"},
      {0, 0xFE000 | 0x100, "file", "none (lies in the setup program's folder, not installed)"},
      {0, 0xFE000 | 0x20, "file", "copied from the setup program's folder"},
      {0, 0xFE000 | 0x200000, "file", "downloaded as <download prefix>7.bin, 9 byte(s)"},
      {0, 0, "windows versions          none (the entry applies to no Windows version)", "offset 7"},
      {0, 0x2000 | 0x10000, "windows versions          Windows 95, Windows NT 4\n", "offset 7"},
  };
  // Only kind and flags change per case; offset 7 gives the download name 7.bin, and position 3
  // with list 1 gives the patch's "entry 3 of list 1".
  for (const Case& c : cases) {
    Entry e;
    e.kind = c.kind;
    e.flags = c.flags;
    e.offset = 7;
    e.length = 9;
    e.position = 3;
    e.list = 1;
    Report r;
    ShowFileList(FileList({Encode(e)}), "file list", r);
    EXPECT_EQ(r.problems(), 0) << r.text();
    EXPECT_TRUE(Shows(r, c.kindShown));
    EXPECT_TRUE(Shows(r, c.dataShown));
  }
}

// An entry whose size cannot be trusted ends the list (the next entry cannot be found); one
// whose strings or optional parts do not fit its own size is reported and the walk goes on.
TEST(InspectFileList, DamagedEntries) {
  Entry plain;
  plain.strings[0] = "a.txt";
  Bytes good = Encode(plain);  // 46 + 5 + 9 bytes
  Bytes zeroLength = good;
  SetU32(zeroLength, 0, 0);
  Bytes shortLength = good;
  // 45 is one byte short of the fixed part, so no entry at all is decoded.
  SetU32(shortLength, 0, 45);
  Bytes pastEnd = good;
  // 61 against the 60 bytes left after the first entry; entry 1 starts at 4 + 60 = 64.
  SetU32(pastEnd, 0, static_cast<uint32_t>(good.size() + 1));
  // Dropping the last byte leaves the ninth string, the run parameters, starting at offset 59 = 46
  // + 6 for "a.txt" + 7 one-byte empty strings, at the very end.
  Bytes missingString = good.substr(0, good.size() - 1);
  SetU32(missingString, 0, static_cast<uint32_t>(missingString.size()));
  Entry folderKind = plain;
  folderKind.destination = 8;  // needs a tenth string
  Entry versionCut = plain;
  versionCut.flags |= 0x2;  // promises a version block that is not there
  versionCut.strings = {};
  Bytes versionBytes = Encode(versionCut);  // 46 bytes only

  struct Case {
    const char* name;
    Bytes list;
    std::string problem;
    size_t shown;  // entries decoded
  } cases[] = {
      {"length 0", FileList({good, zeroLength, good}),
       "at entry 1 (offset 64): its length of 0 bytes is shorter than the fixed part of 46", 1},
      {"length 45", FileList({shortLength}), "at entry 0 (offset 4): its length of 45 bytes is shorter than the fixed part", 0},
      {"past the end", FileList({good, pastEnd}),
       "at entry 1 (offset 64): its length of 61 bytes runs past the end of the list (60 bytes remain)", 1},
      {"count too large", FileList({good}, 3), "at entry 1 (offset 64): the list ends after 1 of its 3 entries", 1},
      {"cut in the fixed part", FileList({good, good.substr(0, 20)}, 2),
       "at entry 1 (offset 64): only 20 byte(s) remain, fewer than an entry's fixed 46", 1},
      {"a string missing", FileList({missingString, good}),
       "at entry 0 (offset 4): the run parameters at offset 59 lies at the end of the data", 1},
      {"no destination folder", FileList({Encode(folderKind), good}),
       "at entry 0 (offset 4): the destination folder at offset 60 lies at the end of the data", 1},
      {"version block cut", FileList({versionBytes}),
       "at entry 0 (offset 4): the version block at offset 46 needs 4 byte(s), only 0 remain", 0},
  };
  // Every case must give exactly one problem; where the length cannot be trusted the walk stops,
  // so the good entry after "length 0" is never decoded.
  for (const Case& c : cases) {
    Report r;
    std::vector<FileSummary> files = ShowFileList(c.list, "file list", r);
    EXPECT_EQ(r.problems(), 1) << c.name << "\n" << r.text();
    EXPECT_TRUE(Shows(r, "DAMAGED: file list " + c.problem)) << c.name;
    EXPECT_EQ(files.size(), c.shown) << c.name;
  }
}

// An empty list is just its count of 0 and is not damage.
TEST(InspectFileList, AnEmptyListAndBytesAfterTheLastEntry) {
  Report empty;
  EXPECT_TRUE(ShowFileList(FileList({}), "file list", empty).empty());
  EXPECT_EQ(empty.problems(), 0);
  EXPECT_TRUE(Shows(empty, "entries                   0"));

  Report tooShort;
  // Two bytes cannot hold the four-byte entry count.
  ShowFileList(std::string("\x01\x00", 2), "file list", tooShort);
  EXPECT_EQ(tooShort.problems(), 1);
  EXPECT_TRUE(Shows(tooShort, "DAMAGED: file list: it holds 2 byte(s), too few for its entry count"));

  Report extra;
  // Bytes after the last entry are reported as surplus but not as damage.
  ShowFileList(FileList({Encode(Entry())}) + "xyz", "file list", extra);
  EXPECT_EQ(extra.problems(), 0);
  EXPECT_TRUE(Shows(extra, "3 byte(s) after the last entry, not read by the installer"));
}
