// `vizodiz info` on an installed uninstaller: the log's start found behind an image that holds
// a false texts header, every kind of record shown, and copies cut at every length or with a
// byte changed never read outside the file and, when cut, are reported as damaged.
#include <gtest/gtest.h>

#include "inspect.h"
#include "inspect/inspect_test_util.h"

using namespace inspect;
using inspect_test::Shows;

namespace {

uint32_t LengthAt(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                               static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

Bytes Rec(uint16_t type, const Bytes& payload) { return RecordHeader(type, 0, static_cast<uint32_t>(payload.size())) + payload; }

// An uninstaller after two installations: image, texts, the first log, then the second log
// appended over the first terminator.
Bytes TwoInstallations() {
  // The image holds the texts record's type followed by a length that leads nowhere.
  Bytes image = "MZ image " + RecordHeader(4660, 0, 3) + "abc" + Bytes(20, '\x01');
  Bytes texts;
  PutU16(texts, 1);
  PutU16(texts, 16);
  for (int i = 0; i < 16; ++i) texts += CountedText(i == 0 ? "Uninstall" : i == 11 ? "Removing files..." : "t");
  Bytes files;
  PutU32(files, 3);
  files += CountedText(".") + CountedText("readme.txt") + '\0';
  files += CountedText(".\\Data\\Maps") + CountedText("map1.dat") + '\x08';
  files += CountedText("C:\\Windows\\system32") + CountedText("shared.dll") + '\x05';
  Bytes shortcuts;
  PutU32(shortcuts, 1);
  shortcuts += '\x01' + CountedText("C:\\ProgramData\\Start Menu\\Programs\\Demo\\Tools") +
               CountedText("C:\\Users\\User\\Start Menu\\Tools") + CountedText("Demo.lnk");
  Bytes keys;
  PutU32(keys, 1);
  PutU32(keys, 0x80000002u);
  PutU16(keys, 13);
  keys += "Software\\Demo";
  Bytes folders = Bytes("#AppData#\\Demo\0\0", 16);
  Bytes options;
  for (uint32_t v : {2u, 0u, 0u}) PutU32(options, v);
  Bytes second;
  PutU32(second, 1);
  second += CountedText(".") + CountedText("patch.txt") + '\0';
  return image + Rec(4660, texts) + Rec(4661, files) + Rec(4662, shortcuts) + Rec(4666, options) + Rec(4663, keys) +
         Rec(4665, folders) + Rec(4661, second) + RecordHeader(0x7F7F, 2, 0);
}

TEST(InspectUninstallLog, ShowsEveryRecord) {
  Bytes file = TwoInstallations();
  ASSERT_TRUE(EndsInLogTerminator(file));
  Report r;
  ShowUninstallLog(file, "uninstall.exe", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "uninstaller image         40 bytes, "));
  EXPECT_TRUE(Shows(r, "log                       8 record(s) from offset 40"));
  EXPECT_TRUE(Shows(r, "state                     complete"));
  EXPECT_TRUE(Shows(r, "[0] window title: \"Uninstall\""));
  EXPECT_TRUE(Shows(r, "[11] progress: files: \"Removing files...\""));
  EXPECT_TRUE(Shows(r, "[0] \".\" \"readme.txt\"\n"));
  EXPECT_TRUE(Shows(r, "[1] \".\\Data\\Maps\" \"map1.dat\" (checked for use)"));
  EXPECT_TRUE(Shows(r, "[2] \"C:\\Windows\\system32\" \"shared.dll\" (shared file (reference count raised), "
                       "self-registered COM server)"));
  EXPECT_TRUE(Shows(r, "[0] \"C:\\ProgramData\\Start Menu\\Programs\\Demo\\Tools\" \"Demo.lnk\", depth 1, stored in "
                       "\"C:\\Users\\User\\Start Menu\\Tools\""));
  EXPECT_TRUE(Shows(r, "uninstall options: 2, 0, 0"));
  EXPECT_TRUE(Shows(r, "[0] HKEY_LOCAL_MACHINE\\Software\\Demo"));
  EXPECT_TRUE(Shows(r, "[0] \"#AppData#\\Demo\""));
  EXPECT_TRUE(Shows(r, "[0] \".\" \"patch.txt\""));
  EXPECT_TRUE(Shows(r, "terminator, flags 0x0002: the log is complete"));
}

TEST(InspectUninstallLog, OnlyTheTexts) {
  Bytes texts;
  PutU16(texts, 1);
  PutU16(texts, 0);
  Bytes file = "MZ" + Rec(4660, texts) + RecordHeader(0x7F7F, 0, 0);
  Report r;
  ShowUninstallLog(file, "uninstall.exe", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "only the texts"));
  EXPECT_TRUE(Shows(r, "terminator, flags 0x0000"));
}

TEST(InspectUninstallLog, DamagedCopies) {
  const Bytes good = TwoInstallations();
  // Cut at every length (keeping a terminator at the end where the cut allows one, so the
  // file still looks like an uninstaller): always reported, never read past.
  for (size_t cut = 0; cut + 8 < good.size(); ++cut) {
    Bytes file = good.substr(0, cut) + RecordHeader(0x7F7F, 2, 0);
    if (file == good) continue;
    Report r;
    ShowUninstallLog(file, "cut", r);
    // A cut that lands exactly on a record boundary after the texts is a shorter, sound log.
    bool boundary = false;
    for (size_t at = 40 + 8 + LengthAt(good, 44); at < good.size(); at += 8 + LengthAt(good, at + 4))
      boundary |= cut == at;
    if (!boundary) EXPECT_GT(r.problems(), 0) << "cut at " << cut << "\n" << r.text();
  }
  // Each byte changed in turn: inspected to the end without an exception.
  for (size_t i = 0; i < good.size(); ++i) {
    Bytes file = good;
    file[i] = static_cast<char>(file[i] ^ 0xA5);
    Report r;
    EXPECT_NO_THROW(ShowUninstallLog(file, "changed", r)) << i;
  }
}

}  // namespace
