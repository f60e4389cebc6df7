// The INI, registry and file edit lists as `vizodiz info` shows them: unscrambled with each
// list's own constant, decoded entry by entry, damage reported at the entry where it starts.
#include <gtest/gtest.h>

#include "package/format.h"
#include "inspect.h"
#include "inspect/inspect_test_util.h"

using namespace inspect;
using namespace inspect_test;

namespace {

// Lays out an INI entry as the decoder reads it: one flag byte, then file, section, key and value,
// each NUL-terminated. IniEntry(0, "a.ini", "S", "K", "V") is 1 + 6 + 2 + 2 + 2 = 13 bytes, which
// puts a second entry at offset 15, behind the 2-byte count.
Bytes IniEntry(uint8_t flags, const std::string& file, const std::string& section, const std::string& key,
               const std::string& value) {
  Bytes b(1, static_cast<char>(flags));
  PutText(b, file);
  PutText(b, section);
  PutText(b, key);
  PutText(b, value);
  return b;
}

// A registry entry is a u32 root key index, one flag byte and three NUL-terminated texts: subkey,
// value name and data. RegistryEntry(1, 0, "K", "N", "D") takes 4 + 1 + 2 + 2 + 2 = 11 bytes.
Bytes RegistryEntry(uint32_t root, uint8_t flags, const std::string& subkey, const std::string& name,
                    const std::string& data) {
  Bytes b;
  PutU32(b, root);
  b.push_back(static_cast<char>(flags));
  PutText(b, subkey);
  PutText(b, name);
  PutText(b, data);
  return b;
}

// The pattern length is written on its own, and the pattern bytes follow without a NUL, so a test
// can declare a length the bytes do not have. The third u32 is always zero here. With file "f" and
// text "t", the part before the pattern is 12 + 1 + 2 + 2 = 17 bytes.
Bytes EditEntry(uint32_t offset, uint8_t flags, const std::string& file, const std::string& text,
                const std::string& pattern, uint32_t patternLength) {
  Bytes b;
  PutU32(b, offset);
  PutU32(b, patternLength);
  PutU32(b, 0);
  b.push_back(static_cast<char>(flags));
  PutText(b, file);
  PutText(b, text);
  return b + pattern;
}

// A u16 entry count, then the entries back to back; taking the count as an argument lets a list
// claim more entries than it holds.
Bytes List(const std::vector<Bytes>& entries, uint16_t count) {
  Bytes b;
  PutU16(b, count);
  for (const Bytes& e : entries) b += e;
  return b;
}
Bytes List(const std::vector<Bytes>& entries) { return List(entries, static_cast<uint16_t>(entries.size())); }

}  // namespace

// Unscrambling zeros gives the key stream itself. Starting from 0xF0, byte 16 wraps to 0x00, and
// 600 bytes cross the 256 boundary twice; an empty input stays empty.
TEST(InspectUnscramble, XorsEachByteWithItsPositionPlusTheConstantWrappingAt256) {
  Bytes zeros(600, '\0');
  Bytes plain = Unscramble(zeros, 0xF0);
  ASSERT_EQ(plain.size(), zeros.size());
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(static_cast<uint8_t>(plain[i]), (i + 0xF0) & 0xFF) << "byte " << i;
  EXPECT_EQ(Unscramble(Bytes(), 0x3B), Bytes());
}

// Each list is read with its own constant: a list scrambled with another list's constant
// does not decode.
TEST(InspectUnscramble, EachListUsesItsOwnConstant) {
  // The same plain list is scrambled with its own constant and with the registry list's, and both
  // are read as an INI list; the wrongly scrambled one is only checked for not showing the file
  // name, not for a problem count.
  Bytes ini = List({IniEntry(0, "a.ini", "S", "K", "V")});
  Report right, wrong;
  ShowIniList(Scrambled(ini, scramble::kIniList), "INI list", right);
  ShowIniList(Scrambled(ini, scramble::kRegistryList), "INI list", wrong);
  EXPECT_EQ(right.problems(), 0) << right.text();
  EXPECT_TRUE(Shows(right, "[0] \"a.ini\" [\"S\"] \"K\" = \"V\""));
  EXPECT_FALSE(Shows(wrong, "\"a.ini\""));
}

TEST(InspectIniList, DecodesEveryEntryWithItsOnlyIfAbsentFlag) {
  // The second entry has an empty key and a CR LF inside its value, which must come out escaped;
  // its expected line ends in a line break, so no "only if absent" note may follow it.
  Bytes list = List({IniEntry(1, "#InstallDir#\\app.ini", "Main", "Path", "#InstallDir#"),
                     IniEntry(0, "win.ini", "Sec tion", "", "two\r\nlines")});
  Report r;
  ShowIniList(Scrambled(list, scramble::kIniList), "INI list", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "entries                   2"));
  EXPECT_TRUE(Shows(r, "[0] \"#InstallDir#\\app.ini\" [\"Main\"] \"Path\" = \"#InstallDir#\" (only if absent or empty)"));
  EXPECT_TRUE(Shows(r, "[1] \"win.ini\" [\"Sec tion\"] \"\" = \"two\\r\\nlines\"\n"));
}

// Each case checks a substring of the shown entry. Flag 2 reads the data as a number: "12abc"
// gives 12, "  +7" gives 7, "abc" gives 0 and "-1" wraps to 0xFFFFFFFF. The ":hex:" cases, in
// either case, cover odd digit counts, blanks, commas and stray characters with the exact bytes
// each gives. Flag 4 deletes the whole key when the name is empty, else the one value. A
// "Software64" subkey is shown as a 64-bit view under root indexes 2 and 4, but not under 1.
TEST(InspectRegistryList, DataIsShownAsTheInstallerWritesIt) {
  struct Case {
    uint32_t root;
    uint8_t flags;
    std::string subkey, name, data, shown;
  } cases[] = {
      {1, 0, "Software\\A", "Name", "text", "HKEY_CURRENT_USER\\Software\\A, value \"Name\" = text \"text\""},
      {2, 0, "Software\\A", "", "x", "HKEY_LOCAL_MACHINE\\Software\\A, default value = text \"x\""},
      {1, 2, "K", "N", "12abc", "= DWORD 12 (0x0000000C) from \"12abc\""},
      {1, 2, "K", "N", "-1", "= DWORD 4294967295 (0xFFFFFFFF) from \"-1\""},
      {1, 2, "K", "N", "abc", "= DWORD 0 (0x00000000) from \"abc\""},
      {1, 2, "K", "N", "  +7", "= DWORD 7 (0x00000007) from \"  +7\""},
      {1, 0, "K", "N", ":hex:01,ff, 2", "= binary 01 FF 02"},
      {1, 0, "K", "N", ":HEX:0a 0B,c", "= binary 0A 0B 0C"},
      {1, 0, "K", "N", ":hex:abc", "= binary AB 0C"},
      {1, 0, "K", "N", ":hex:", "= binary, empty"},
      {1, 0, "K", "N", ":hex:zz", "= binary 00"},
      {1, 0, "K", "N", ":hex:1 2", "= binary 01 02"},
      {1, 0, "K", "N", ":hex:1z3,,", "= binary 01 03\n"},
      {1, 1, "K", "N", "v", "= text \"v\" (only if absent or empty)"},
      {1, 4, "Software\\Old", "", "", "delete the key HKEY_CURRENT_USER\\Software\\Old with all its subkeys"},
      {1, 4, "Software\\Old", "V", "", "delete the value \"V\" of HKEY_CURRENT_USER\\Software\\Old"},
      {2, 0, "Software64\\V\\T", "N", "x", "HKEY_LOCAL_MACHINE\\Software64\\V\\T (the 64-bit view of Software\\V\\T)"},
      {4, 0, "software64", "N", "x", "HKEY_LOCAL_MACHINE\\software64 (the 64-bit view of Software)"},
      {1, 0, "Software64\\V\\T", "N", "x", "HKEY_CURRENT_USER\\Software64\\V\\T, value"},
      {2, 0, "Software6", "N", "x", "HKEY_LOCAL_MACHINE\\Software6, value"},
      {3, 0, "K", "N", "x", "HKEY_USERS\\K"},
      {0, 0, "K", "N", "x", "HKEY_CLASSES_ROOT\\K"},
      {7, 0, "K", "N", "x", "HKEY_CURRENT_USER (index 7 names no root key)\\K"},
      {25, 0, "K", "N", "x", "HKEY_CURRENT_USER\\K"},
      {1, 0x21, "K", "N", "x", "[other flags 0x20]"},
  };
  // Each case is its own one-entry list, scrambled with the registry constant, and must decode
  // without a problem.
  for (const Case& c : cases) {
    Report r;
    ShowRegistryList(Scrambled(List({RegistryEntry(c.root, c.flags, c.subkey, c.name, c.data)}), scramble::kRegistryList),
                     "registry list", r);
    EXPECT_EQ(r.problems(), 0) << r.text();
    EXPECT_TRUE(Shows(r, c.shown)) << "data " << c.data;
  }
}

TEST(InspectFileEditList, ShowsEachWayOfEditing) {
  // Offset 0xFFFFFFFF makes an entry search for its pattern; any other offset writes at that byte.
  // Flag 0x8 appends, and 0x10 with it adds a line break first. The pattern of entry 1 is built
  // with an explicit length of 7 so that its NUL survives, and it is shown escaped.
  Bytes list = List({EditEntry(0, 0x18, "Docs\\readme.txt", "Added.", "", 0),
                     EditEntry(0xFFFFFFFF, 0, "#Windows#\\a.ini", "Tool=1", std::string("[A]\r\n\0\x01", 7), 7),
                     EditEntry(16, 0, "app.exe", "X", "", 0),
                     EditEntry(0xFFFFFFFF, 0, "b.txt", "Y", "", 0),
                     EditEntry(5, 0x8, "c.txt", "", "", 0)});
  Report r;
  ShowFileEditList(Scrambled(list, scramble::kFileEditList), "file edit list", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "[0] \"Docs\\readme.txt\": append \"Added.\" after a line break, creating the file if needed\n"));
  EXPECT_TRUE(Shows(r, "[1] \"#Windows#\\a.ini\": write \"Tool=1\" after the first \"[A]\\r\\n\\x00\\x01\"\n"));
  EXPECT_TRUE(Shows(r, "[2] \"app.exe\": write \"X\" at byte 16\n"));
  EXPECT_TRUE(Shows(r, "[3] \"b.txt\": write \"Y\" after the first \"\" (an empty pattern: nothing is written)"));
  // Appending wins over the offset; an empty text makes the installer skip the entry.
  EXPECT_TRUE(Shows(r, "[4] \"c.txt\": append \"\", creating the file if needed (an empty text: the entry is skipped)"));
}

// What an entry holds that the installer does not use, and a text a 32-bit position cannot hold.
TEST(InspectFileEditList, ShowsWhatTheInstallerLeavesUnused) {
  // 0xFFFFFFFD plus the 2 bytes of "XY" reaches 0xFFFFFFFF and is flagged, while one byte lower is
  // not. A text holding #InstallDir# is not flagged, since its length is known only once it is
  // expanded. Entries 3 and 4 carry a pattern together with the append flag, and the line-break
  // flag without append; both are shown as unused.
  Bytes list = List({EditEntry(0xFFFFFFFD, 0, "a.txt", "XY", "", 0), EditEntry(0xFFFFFFFC, 0, "a.txt", "XY", "", 0),
                     EditEntry(0xFFFFFFFD, 0, "a.txt", "#InstallDir#", "", 0),
                     EditEntry(0, 0x8, "b.txt", "Z", "abc", 3), EditEntry(4, 0x10, "c.txt", "Z", "", 0)});
  Report r;
  ShowFileEditList(Scrambled(list, scramble::kFileEditList), "file edit list", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "[0] \"a.txt\": write \"XY\" at byte 4294967293 (it would end past the last 32-bit position: "
                       "nothing is written)\n"));
  EXPECT_TRUE(Shows(r, "[1] \"a.txt\": write \"XY\" at byte 4294967292\n"));
  EXPECT_TRUE(Shows(r, "[2] \"a.txt\": write \"#InstallDir#\" at byte 4294967293\n")) << "its length is known only then";
  EXPECT_TRUE(Shows(r, "[3] \"b.txt\": append \"Z\", creating the file if needed [a pattern of 3 byte(s), not used]\n"));
  EXPECT_TRUE(Shows(r, "[4] \"c.txt\": write \"Z\" at byte 4 [line-break flag without append, not used]\n"));
}

// A damaged entry is reported with its list, its number and what does not fit; the entries
// before it are shown, and nothing after it is read.
TEST(InspectLists, DamagedEntriesAreReportedWhereTheyStart) {
  using Show = void (*)(const std::string&, const std::string&, Report&);
  // These are 13, 11 and 17 bytes, so behind the 2-byte count the second entry of each list starts
  // at 15, 13 and 19, the offsets the expected messages name. Cut to 9 bytes, an INI entry holds
  // the flag, "a.ini" and "S", so its key would start at 15 + 9 = 24, the end of the data; one
  // byte more leaves "K" without its NUL in 25 bytes.
  Bytes goodIni = IniEntry(0, "a.ini", "S", "K", "V");
  // Cut to 3 bytes, the root index cannot be read; cut to 9, the data would start at 13 + 9 = 22,
  // the end of the data.
  Bytes goodRegistry = RegistryEntry(1, 0, "K", "N", "D");
  // In the damaged edit entries, the pattern starts at 19 + 17 = 36 with only the 3 bytes of "abc"
  // behind it, whatever length is declared.
  Bytes goodEdit = EditEntry(0, 0, "f", "t", "", 0);
  struct Case {
    const char* name;
    Show show;
    uint8_t constant;
    Bytes list;
    std::string problem;
  } cases[] = {
      {"INI list", ShowIniList, scramble::kIniList, List({goodIni}, 2),
       "DAMAGED: INI list at entry 1 (offset 15): the list ends after 1 of its 2 entries"},
      {"INI list", ShowIniList, scramble::kIniList, List({goodIni, goodIni.substr(0, 9)}),
       "DAMAGED: INI list at entry 1 (offset 15): the key at offset 24 lies at the end of the data"},
      {"INI list", ShowIniList, scramble::kIniList, List({goodIni, goodIni.substr(0, 10)}),
       "DAMAGED: INI list at entry 1 (offset 15): the key at offset 24 does not end before the end of the data (25 bytes)"},
      {"registry list", ShowRegistryList, scramble::kRegistryList, List({goodRegistry, goodRegistry.substr(0, 3)}),
       "DAMAGED: registry list at entry 1 (offset 13): the root key index at offset 13 needs 4 byte(s), only 3 remain"},
      {"registry list", ShowRegistryList, scramble::kRegistryList, List({goodRegistry, goodRegistry.substr(0, 9)}),
       "DAMAGED: registry list at entry 1 (offset 13): the data at offset 22 lies at the end of the data"},
      {"file edit list", ShowFileEditList, scramble::kFileEditList,
       List({goodEdit, EditEntry(0xFFFFFFFF, 0, "f", "t", "abc", 100)}),
       "DAMAGED: file edit list at entry 1 (offset 19): the pattern at offset 36 needs 100 byte(s), only 3 remain"},
      {"file edit list", ShowFileEditList, scramble::kFileEditList,
       List({goodEdit, EditEntry(0xFFFFFFFF, 0, "f", "t", "abc", 0xFFFFFFFF)}),
       "DAMAGED: file edit list at entry 1 (offset 19): the pattern at offset 36 needs 4294967295 byte(s), only 3 remain"},
      {"file edit list", ShowFileEditList, scramble::kFileEditList, Bytes(1, '\x01'),
       "DAMAGED: file edit list: the entry count at offset 0 needs 2 byte(s), only 1 remain"},
  };
  for (const Case& c : cases) {
    Report r;
    c.show(Scrambled(c.list, c.constant), c.name, r);
    // Every case must give exactly one problem, at the entry where the damage starts.
    EXPECT_EQ(r.problems(), 1) << r.text();
    EXPECT_TRUE(Shows(r, c.problem));
    // Only the last case, a single byte that cannot even hold the entry count, is 2 bytes or
    // shorter, so it alone skips the check for a shown entry.
    if (c.list.size() > 2) EXPECT_TRUE(Shows(r, "[0] ")) << "the good entry before the damage is shown";
  }
}

TEST(InspectLists, BytesAfterTheLastEntryAreShownNotDecoded) {
  // The count says one entry, so the four bytes behind it are reported as left over without
  // counting as a problem; they are scrambled along with the list.
  Bytes list = List({IniEntry(0, "a", "b", "c", "d")}) + "junk";
  Report r;
  ShowIniList(Scrambled(list, scramble::kIniList), "INI list", r);
  EXPECT_EQ(r.problems(), 0);
  EXPECT_TRUE(Shows(r, "4 byte(s) after the last entry, not read by the installer"));
}
