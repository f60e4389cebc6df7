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
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ static_cast<char>(i + constant));
  return payload;
}

// Reads NUL-terminated texts one after the other.
struct Cursor {
  const std::string* bytes;
  size_t at;
  std::string Text() {
    std::string t = testpkg::TextAt(*bytes, at);
    at += t.size() + 1;
    return t;
  }
  uint8_t U8() { return static_cast<uint8_t>(bytes->at(at++)); }
  uint32_t U32() {
    uint32_t v = testpkg::U32(*bytes, at);
    at += 4;
    return v;
  }
};

class BuilderLists : public BuildTest {
 protected:
  void SetUp() override { Put("a.txt", "a"); }
};

TEST_F(BuilderLists, IniRegistryAndFileEditListsAreScrambledAndLaidOut) {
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
  testpkg::SetupFile f = BuildAndRead(m);

  std::string ini = Unscramble(f.One(5184).content, scramble::kIniList);
  ASSERT_EQ(U16(ini, 0), 2);
  Cursor c{&ini, 2};
  EXPECT_EQ(c.U8(), 0);
  EXPECT_EQ(c.Text(), "#Windows#\\demo.ini");
  EXPECT_EQ(c.Text(), "S");
  EXPECT_EQ(c.Text(), "K");
  EXPECT_EQ(c.Text(), "#InstallDir#");
  EXPECT_EQ(c.U8(), 1);
  EXPECT_EQ(c.Text(), "a.txt");
  EXPECT_EQ(c.Text(), "S2");
  EXPECT_EQ(c.Text(), "K2");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.at, ini.size());

  std::string reg = Unscramble(f.One(5185).content, scramble::kRegistryList);
  ASSERT_EQ(U16(reg, 0), 3);
  c = Cursor{&reg, 2};
  EXPECT_EQ(c.U32(), 2u);
  EXPECT_EQ(c.U8(), 0);
  EXPECT_EQ(c.Text(), "Software\\Demo");
  EXPECT_EQ(c.Text(), "Dir");
  EXPECT_EQ(c.Text(), "#InstallDir#");
  EXPECT_EQ(c.U32(), 21u);
  EXPECT_EQ(c.U8(), 0x1 | 0x2);
  EXPECT_EQ(c.Text(), "K");
  EXPECT_EQ(c.Text(), "") << "the default value";
  EXPECT_EQ(c.Text(), "-1") << "a DWORD is written as its decimal text";
  EXPECT_EQ(c.U32(), 1u);
  EXPECT_EQ(c.U8(), 0x4);
  EXPECT_EQ(c.Text(), "Old");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.Text(), "");
  EXPECT_EQ(c.at, reg.size());

  std::string edits = Unscramble(f.One(5186).content, scramble::kFileEditList);
  ASSERT_EQ(U16(edits, 0), 4);
  c = Cursor{&edits, 2};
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
    uint32_t patternLength = c.U32();
    EXPECT_EQ(patternLength, e.pattern.size());
    EXPECT_EQ(c.U32(), e.reserved);
    EXPECT_EQ(c.U8(), e.flags);
    EXPECT_EQ(c.Text(), e.file);
    EXPECT_EQ(c.Text(), e.text);
    EXPECT_EQ(edits.substr(c.at, patternLength), e.pattern);
    c.at += patternLength;
  }
  EXPECT_EQ(c.at, edits.size());
}

TEST_F(BuilderLists, EachListHasItsOwnScramblingConstant) {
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
    EXPECT_EQ(static_cast<uint8_t>(stored[0]), static_cast<uint8_t>(constant ^ 1)) << type;
    EXPECT_EQ(static_cast<uint8_t>(stored[1]), static_cast<uint8_t>(constant + 1)) << type;
    constants.insert(constant);
  }
  EXPECT_EQ(constants.size(), 3u);
}

TEST_F(BuilderLists, ALanguageCanDropTheSharedListsAndEmptyListsAreNotWritten) {
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"ini", {{{"file", "f"}, {"section", "s"}, {"key", "k"}}}},
            {"registry", json::array()},
            {"languages", {{{"name", "One"}}, {{"name", "Two"}, {"ini", nullptr}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  EXPECT_EQ(f.Types(), (std::vector<uint16_t>{5173, 5176, 5182, 5178, 5184, 5182, 5178, 0x7F7F}));
}

TEST_F(BuilderLists, UninstallDataBlockHoldsItsRecords) {
  json m = {{"product", "Demo"},
            {"files", {"a.txt"}},
            {"uninstallData",
             {{"options", {2, 0, 5}},
              {"registryKeys", {{{"root", "HKCU"}, {"key", "Software\\Demo"}}, {{"root", "0x80000002"}, {"key", "K"}}}},
              {"folders", {"#AppData#\\Demo", "#InstallDir#\\Data"}}}}};
  std::string d = BuildAndRead(m).One(5189).content;
  std::string expected;
  auto u16 = [&](uint16_t v) { expected += std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  };
  u16(4666), u16(0), u32(12), u32(2), u32(0), u32(5);
  std::string keys = "Software\\Demo";
  u16(4663), u16(0), u32(4 + 4 + 2 + 13 + 4 + 2 + 1), u32(2), u32(0x80000001), u16(13);
  expected += keys;
  u32(0x80000002), u16(1);
  expected += "K";
  std::string folders = std::string("#AppData#\\Demo\0#InstallDir#\\Data\0\0", 34);
  u16(4665), u16(0), u32(static_cast<uint32_t>(folders.size()));
  expected += folders;
  EXPECT_EQ(d, expected);
}

TEST_F(BuilderLists, RegisteringForRemovalAddsTheRegistrationKeysByDefault) {
  json m = {{"product", "Demo"},
            {"uninstaller", {{"text", "image"}}},
            {"flags", {"registerUninstall"}},
            {"files", {"a.txt", {{"path", "uninst.exe"}, {"uninstaller", true}}}}};
  std::string d = BuildAndRead(m).One(5189).content;
  EXPECT_EQ(U16(d, 0), 4666);
  size_t keys = 8 + 12;
  EXPECT_EQ(U16(d, keys), 4663);
  EXPECT_EQ(U32(d, keys + 8), 2u);
  EXPECT_EQ(U32(d, keys + 12), 0x80000001u);
  std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
  EXPECT_EQ(U16(d, keys + 16), key.size());
  EXPECT_EQ(d.substr(keys + 18, key.size()), key);

  m["uninstallData"] = nullptr;
  EXPECT_TRUE(BuildAndRead(m).All(5189).empty()) << "null asks for no block";
  m.erase("uninstallData");
  m["flags"] = json::array();
  EXPECT_TRUE(BuildAndRead(m).All(5189).empty()) << "nothing to remove without a registration";
}

}  // namespace
