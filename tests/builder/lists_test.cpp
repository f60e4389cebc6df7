// The per-language lists: INI, registry and file edit lists (scrambled with their own
// constants), and the uninstall data block.
#include "builder/build_fixture.h"
#include "package/format.h"

using nlohmann::json;
using testpkg::U16;
using testpkg::U32;

namespace {

// Undoes the scrambling: byte i is XORed with the low eight bits of (i + constant).
std::string Unscramble(std::string payload, uint8_t constant) {
  // Because the key is i + constant cut to eight bits, it repeats every 256 bytes, and XOR undoes
  // itself, so one loop both scrambles and unscrambles. For example, with constant 0x10, byte 0 is
  // XORed with 0x10, byte 1 with 0x11 and byte 255 with 0x0F.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ static_cast<char>(i + constant));
  return payload;
}

// Reads NUL-terminated texts one after the other.
struct Cursor {
  // The cursor does not own the buffer it reads. The string must outlive it, and the tests point
  // it at ini, then reg, then edits by assigning a new Cursor.
  const std::string* bytes;
  // Offset of the next unread byte. Each reader moves it past what it consumed, so comparing it
  // with the buffer size proves that no bytes trail the last entry.
  size_t at;
  // Steps over the text and its terminating NUL, so an empty text still uses one byte. This is how
  // a missing value or name shows up as "".
  std::string Text() {
    std::string t = testpkg::TextAt(*bytes, at);
    at += t.size() + 1;
    return t;
  }
  // std::string::at throws std::out_of_range when the offset is past the end, so a list that is
  // too short fails the test instead of reading beyond the buffer.
  uint8_t U8() { return static_cast<uint8_t>(bytes->at(at++)); }
  // Moves past exactly four bytes, whatever byte order testpkg::U32 uses to read them.
  uint32_t U32() {
    uint32_t v = testpkg::U32(*bytes, at);
    at += 4;
    return v;
  }
};

// Each test in this fixture starts with a one-byte source a.txt, so manifests can name it in
// "files" and in list entries.
class BuilderLists : public BuildTest {
 protected:
  void SetUp() override { Put("a.txt", "a"); }
};

TEST_F(BuilderLists, IniRegistryAndFileEditListsAreScrambledAndLaidOut) {
  // Covers both INI flag cases, three kinds of registry entry (string, DWORD with onlyIfAbsent,
  // deletion), and all four ways to place a file edit: at an offset, after a text, appended, and
  // after raw bytes given as base64.
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"ini",
             {{{"file", "#Windows#\\demo.ini"}, {"section", "S"}, {"key", "K"}, {"value", "#InstallDir#"}},
              {{"file", "a.txt"}, {"section", "S2"}, {"key", "K2"}, {"onlyIfAbsent", true}}}},
            {"registry",
             {{{"root", "HKLM"}, {"key", "Software\\Demo"}, {"name", "Dir"}, {"data", "#InstallDir#"}},
              {{"root", 21}, {"key", "K"}, {"data", -1}, {"dword", true}, {"onlyIfAbsent", true}},
              {{"root", "HKCU"}, {"key", "Old"}, {"delete", true}}}},
            {"fileEdits",
             {{{"file", "a.txt"}, {"text", "at 16"}, {"offset", 16}},
              {{"file", "a.txt"}, {"text", "after"}, {"after", "[S]\r\n"}, {"reserved", 7}},
              {{"file", "log.txt"}, {"text", "appended"}, {"append", true}, {"lineBreak", true}},
              {{"file", "b.bin"}, {"text", "x"}, {"after", {{"base64", "AAEC/w=="}}}}}}};
  // The three lists are then looked up by record type: 5184 for INI, 5185 for registry and 5186
  // for file edits.
  testpkg::SetupFile f = BuildAndRead(m);

  // An INI list is a 16-bit entry count followed by entries. Each entry is a flag byte and then
  // four NUL-terminated texts: file, section, key and value.
  std::string ini = Unscramble(f.One(5184).content, scramble::kIniList);
  ASSERT_EQ(U16(ini, 0), 2);
  Cursor c{&ini, 2};
  EXPECT_EQ(c.U8(), 0);
  EXPECT_EQ(c.Text(), "#Windows#\\demo.ini");
  EXPECT_EQ(c.Text(), "S");
  EXPECT_EQ(c.Text(), "K");
  EXPECT_EQ(c.Text(), "#InstallDir#");
  // The second entry sets onlyIfAbsent, and its flag byte is 1.
  EXPECT_EQ(c.U8(), 1);
  EXPECT_EQ(c.Text(), "a.txt");
  EXPECT_EQ(c.Text(), "S2");
  EXPECT_EQ(c.Text(), "K2");
  // This entry gives no "value", so it is stored as an empty text, a single NUL.
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.at, ini.size());

  // A registry entry is a 32-bit root, a flag byte, and the NUL-terminated key, name and data
  // texts.
  std::string reg = Unscramble(f.One(5185).content, scramble::kRegistryList);
  ASSERT_EQ(U16(reg, 0), 3);
  c = Cursor{&reg, 2};
  // Here "HKLM" becomes root 2. A numeric root such as 21 in the next entry is stored unchanged,
  // and "HKCU" in the third becomes 1.
  EXPECT_EQ(c.U32(), 2u);
  EXPECT_EQ(c.U8(), 0);
  EXPECT_EQ(c.Text(), "Software\\Demo");
  EXPECT_EQ(c.Text(), "Dir");
  EXPECT_EQ(c.Text(), "#InstallDir#");
  EXPECT_EQ(c.U32(), 21u);
  // The second registry entry has both dword and onlyIfAbsent, and its flag byte is 0x3, the two
  // low bits together.
  EXPECT_EQ(c.U8(), 0x1 | 0x2);
  EXPECT_EQ(c.Text(), "K");
  EXPECT_EQ(c.Text(), "") << "the default value";
  EXPECT_EQ(c.Text(), "-1") << "a DWORD is written as its decimal text";
  EXPECT_EQ(c.U32(), 1u);
  // The deletion sets bit 0x4 and stores both its name and its data as empty texts.
  EXPECT_EQ(c.U8(), 0x4);
  EXPECT_EQ(c.Text(), "Old");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.at, reg.size());

  // A file edit is three 32-bit fields (offset, pattern length, reserved), a flag byte, the file
  // and text as NUL-terminated texts, and then the pattern bytes with no terminator.
  std::string edits = Unscramble(f.One(5186).content, scramble::kFileEditList);
  ASSERT_EQ(U16(edits, 0), 4);
  c = Cursor{&edits, 2};
  // Edits placed "after" a pattern store offset 0xFFFFFFFF. The appended edit stores offset 0 with
  // flags 0x8 | 0x10, because it also asks for lineBreak. "reserved" defaults to 0.
  struct Expected {
    uint32_t offset, reserved;
    uint8_t flags;
    std::string file, text, pattern;
  } expected[] = {{16, 0, 0, "a.txt", "at 16", ""},
                  {0xFFFFFFFF, 7, 0, "a.txt", "after", "[S]\r\n"},
                  {0, 0, 0x8 | 0x10, "log.txt", "appended", ""},
                  {0xFFFFFFFF, 0, 0, "b.bin", "x", std::string("\x00\x01\x02\xFF", 4)}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.text);
    EXPECT_EQ(c.U32(), e.offset);
    // The pattern length comes before the texts, but the pattern itself comes after them, so the
    // length is kept here to slice the pattern out later.
    uint32_t patternLength = c.U32();
    EXPECT_EQ(patternLength, e.pattern.size());
    EXPECT_EQ(c.U32(), e.reserved);
    EXPECT_EQ(c.U8(), e.flags);
    EXPECT_EQ(c.Text(), e.file);
    EXPECT_EQ(c.Text(), e.text);
    // The pattern is sliced by its length, not read with Text(), because it has no terminator and
    // may contain NULs, as the last case's 00 byte shows.
    EXPECT_EQ(edits.substr(c.at, patternLength), e.pattern);
    c.at += patternLength;
  }
  // After the fourth entry every byte must be used up, with nothing left over.
  EXPECT_EQ(c.at, edits.size());
}

TEST_F(BuilderLists, EachListHasItsOwnScramblingConstant) {
  // One entry in each list makes each stored count the bytes 01 00. Only the constant then decides
  // the first two stored bytes.
  const json entry = {{"file", "f"}, {"section", "s"}, {"key", "k"}, {"value", "v"}};
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"ini", {entry}},
            {"registry", {{{"root", 0}, {"key", "k"}, {"data", "d"}}}},
            {"fileEdits", {{{"file", "f"}, {"text", "t"}, {"append", true}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // Every list starts with the count 1 (bytes 01 00): the stored bytes are C ^ 1 and (C + 1) ^ 0.
  std::set<uint8_t> constants;
  for (auto [type, constant] : std::vector<std::pair<uint16_t, uint8_t>>{
           {5184, scramble::kIniList}, {5185, scramble::kRegistryList}, {5186, scramble::kFileEditList}}) {
    const std::string& stored = f.One(type).content;
    // Byte 0 of the count is 1 and its key is constant + 0, so the stored byte is constant ^ 1.
    EXPECT_EQ(static_cast<uint8_t>(stored[0]), static_cast<uint8_t>(constant ^ 1)) << type;
    EXPECT_EQ(static_cast<uint8_t>(stored[1]), static_cast<uint8_t>(constant + 1)) << type;
    constants.insert(constant);
  }
  // Three values in the set proves the three constants are pairwise different. A shared constant
  // would make the set smaller.
  EXPECT_EQ(constants.size(), 3u);
}

TEST_F(BuilderLists, ALanguageCanDropTheSharedListsAndEmptyListsAreNotWritten) {
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"ini", {{{"file", "f"}, {"section", "s"}, {"key", "k"}}}},
            {"registry", json::array()},
            {"languages", {{{"name", "One"}}, {{"name", "Two"}, {"ini", nullptr}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // Type 5184 appears once, because the second language sets "ini" to null and so drops the shared
  // INI list. No 5185 appears, because an empty registry array writes no record.
  EXPECT_EQ(f.Types(), (std::vector<uint16_t>{5173, 5176, 5182, 5178, 5184, 5182, 5178, 0x7F7F}));
}

TEST_F(BuilderLists, UninstallDataBlockHoldsItsRecords) {
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"uninstallData",
             {{"options", {2, 0, 5}},
              {"registryKeys", {{{"root", "HKCU"}, {"key", "Software\\Demo"}}, {{"root", "0x80000002"}, {"key", "K"}}}},
              {"folders", {"#AppData#\\Demo", "#InstallDir#\\Data"}}}}};
  // The block is a chain of sub-records. Each has a 16-bit type, a 16-bit zero, a 32-bit body
  // length and then the body.
  std::string d = BuildAndRead(m).One(5189).content;
  std::string expected;
  // Writes little-endian, low byte first. u32 writes the low half before the high half.
  auto u16 = [&](uint16_t v) { expected += std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  };
  // The options record 4666 has a body length of 12 bytes: three 32-bit options, 2, 0 and 5, in
  // manifest order.
  u16(4666), u16(0), u32(12), u32(2), u32(0), u32(5);
  std::string keys = "Software\\Demo";
  // The body length is 30: a 4-byte count, then 4 + 2 + 13 bytes for "Software\Demo", then 4 + 2 +
  // 1 bytes for "K". "HKCU" becomes 0x80000001, and each key is stored by its length with no NUL.
  u16(4663), u16(0), u32(4 + 4 + 2 + 13 + 4 + 2 + 1), u32(2), u32(0x80000001), u16(13);
  expected += keys;
  // The root given as the text "0x80000002" is stored as that number.
  u32(0x80000002), u16(1);
  expected += "K";
  // Each folder is NUL-terminated and one more NUL ends the list. That is 15 + 18 + 1 = 34 bytes.
  std::string folders = std::string("#AppData#\\Demo\0#InstallDir#\\Data\0\0", 34);
  // The folder record 4665 comes last and its length counts the closing NUL.
  u16(4665), u16(0), u32(static_cast<uint32_t>(folders.size()));
  expected += folders;
  EXPECT_EQ(d, expected);
}

TEST_F(BuilderLists, RegisteringForRemovalAddsTheRegistrationKeysByDefault) {
  json m = {{"product", "Demo"},
            {"uninstaller", {{"text", "image"}}},
            {"flags", {"registerUninstall"}},
            {"files", {"a.txt", {{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  // registerUninstall together with an uninstaller file creates the block, although the manifest
  // gives no "uninstallData".
  std::string d = BuildAndRead(m).One(5189).content;
  EXPECT_EQ(U16(d, 0), 4666);
  // The key record starts after the options record: 8 bytes of header plus its 12-byte body.
  size_t keys = 8 + 12;
  EXPECT_EQ(U16(d, keys), 4663);
  // From the start of the key record: header 8 bytes, count at +8, first root at +12, key length
  // at +16 and key text at +18.
  EXPECT_EQ(U32(d, keys + 8), 2u);
  EXPECT_EQ(U32(d, keys + 12), 0x80000001u);
  std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  EXPECT_EQ(U16(d, keys + 16), key.size());
  EXPECT_EQ(d.substr(keys + 18, key.size()), key);

  m["uninstallData"] = nullptr;
  // Setting "uninstallData" to null writes no block even when registration is on.
  EXPECT_TRUE(BuildAndRead(m).All(5189).empty()) << "null asks for no block";
  m.erase("uninstallData");
  m["flags"] = json::array();
  // Without the registerUninstall flag no block is written, even though an uninstaller file is
  // still listed.
  EXPECT_TRUE(BuildAndRead(m).All(5189).empty()) << "nothing to remove without a registration";
}

// The default block names the product's own keys besides its registration: those the registry
// list writes to and the one that remembers the folder, never a key that Windows or other
// programs share, never one that only a deletion names or that needs a path variable; and the
// installation folder.
TEST_F(BuilderLists, DefaultRemovalDataListsTheProductsOwnKeysAndFolder) {
  json registry = {
      {{"root", "HKCU"}, {"key", "Software\\Vendor\\Demo\\Settings"}, {"name", "a"}, {"data", "1"}},
      {{"root", "HKCU"}, {"key", "software\\vendor\\demo\\settings"}, {"name", "b"}, {"data", "2"}},  // listed once
      {{"root", "HKLM"}, {"key", "Software64\\Vendor\\Demo"}, {"name", "c"}, {"data", "3"}},
      {{"root", "HKLM_OR_HKCU"}, {"key", "Software\\Vendor\\Shared"}, {"name", "d"}, {"data", "4"}},
      {{"root", "HKCU"}, {"key", "Software\\Vendor\\Gone"}, {"name", "e"}, {"delete", true}},
      {{"root", "HKCU"}, {"key", "Software\\Microsoft\\Windows\\CurrentVersion\\Run"}, {"name", "f"}, {"data", "x"}},
      {{"root", "HKLM"}, {"key", "SOFTWARE\\Classes\\.demo"}, {"name", ""}, {"data", "Demo.File"}},
      {{"root", "HKCR"}, {"key", "Demo.File\\shell"}, {"name", ""}, {"data", "open"}},
      {{"root", "HKCU"}, {"key", "Software\\Vendor"}, {"name", "g"}, {"data", "vendor-wide"}},
      {{"root", "HKCU"}, {"key", "Software\\#Product#\\Options"}, {"name", "h"}, {"data", "1"}},
      {{"root", "HKU"}, {"key", "Software\\Vendor\\Other"}, {"name", "i"}, {"data", "1"}}};
  json m = {{"product", "Demo"},
            {"uninstaller", {{"text", "image"}}},
            {"flags", {"registerUninstall", "rememberFolderInRegistry"}},
            {"folderRegistry", {{"root", "HKLM"}, {"key", "Software\\Vendor\\Demo\\Folder"}, {"value", "Path"}}},
            {"registry", registry},
            {"files", {"a.txt", {{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  std::string d = BuildAndRead(m).One(5189).content;
  std::vector<std::pair<uint32_t, std::string>> keys;
  std::vector<std::string> folders;
  // Walks the sub-records by their headers. A record is only looked at if its 8-byte header fits.
  for (size_t at = 0; at + 8 <= d.size();) {
    uint16_t type = U16(d, at);
    // The end of a record is its 8-byte header plus the body length stored at +4.
    size_t end = at + 8 + U32(d, at + 4);
    // Checked before any substr, so a bad length stops the test instead of cutting the data short.
    ASSERT_LE(end, d.size());
    if (type == 4663) {
      size_t p = at + 12;
      // Each key is a 32-bit root, a 16-bit length and that many bytes. The loop must land exactly
      // on the record's end.
      for (uint32_t n = U32(d, at + 8); n > 0; --n) {
        uint32_t root = U32(d, p);
        uint16_t length = U16(d, p + 4);
        keys.emplace_back(root, d.substr(p + 6, length));
        p += 6 + length;
      }
      EXPECT_EQ(p, end);
    } else if (type == 4665) {
      Cursor c{&d, at + 8};
      // An empty text ends the folder list, matching the closing NUL seen in the explicit block
      // test.
      for (std::string f = c.Text(); !f.empty(); f = c.Text()) folders.push_back(f);
    }
    at = end;
  }
  const std::string registration = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  // Order matters. First come the registration under HKCU and then HKLM, then the registry keys in
  // list order, and last the folder key. "HKLM_OR_HKCU" gives two entries, HKLM first, and the
  // first spelling of the case-different duplicate is kept.
  std::vector<std::pair<uint32_t, std::string>> expected = {
      {0x80000001, registration},
      {0x80000002, registration},
      {0x80000001, "Software\\Vendor\\Demo\\Settings"},
      {0x80000002, "Software64\\Vendor\\Demo"},
      {0x80000002, "Software\\Vendor\\Shared"},
      {0x80000001, "Software\\Vendor\\Shared"},
      {0x80000002, "Software\\Vendor\\Demo\\Folder"}};
  EXPECT_EQ(keys, expected);
  // The installation folder is named as "#InstallDir#" and not as a resolved path.
  EXPECT_EQ(folders, std::vector<std::string>{"#InstallDir#"});

  // A folder that is only read from the registry is not the product's to remove.
  m["folderRegistry"]["write"] = false;
  // The rememberFolderInRegistry flag is dropped along with setting write to false, and the folder
  // key must then be absent from the block.
  m["flags"] = {"registerUninstall"};
  std::string readOnly = BuildAndRead(m).One(5189).content;
  EXPECT_EQ(readOnly.find("Demo\\Folder"), std::string::npos);
}

}  // namespace
