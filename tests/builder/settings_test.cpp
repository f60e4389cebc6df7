// The settings records: the setup header with its page and control records, the language
// blocks with page order and string groups, texts in their code pages, pictures and title.
#include "builder/build_fixture.h"

using nlohmann::json;
using testpkg::U16;
using testpkg::U32;

namespace {

// Each test builds a package with the single file a.txt that SetUp provides, then decodes records
// from the result.
class BuilderSettings : public BuildTest {
 protected:
  void SetUp() override { Put("a.txt", "a"); }
  json Manifest() { return {{"product", "Demo"}, {"files", {"a.txt"}}}; }
  // The setup header is record 5173, and One fails the test by throwing unless exactly one exists.
  std::string Header(const json& m) { return BuildAndRead(m).One(5173).content; }
  // Language blocks are 5182 records in order; at throws when block i is missing.
  std::string Language(const json& m, size_t i = 0) { return BuildAndRead(m).All(5182).at(i)->content; }
  // Records a failure when the group is absent, and then returns an empty vector.
  std::vector<std::string> Group(const std::string& block, int g) {
    std::vector<std::string> texts;
    EXPECT_TRUE(testpkg::StringGroup(block, g, &texts)) << "group " << g;
    return texts;
  }
  // The face name sits 28 bytes into a font record. The tests read the height at 0, the weight at
  // 16, italic at 20 and the character set at 23.
  std::string Face(const std::string& record, size_t font) { return testpkg::TextAt(record, font + 28); }
};

TEST_F(BuilderSettings, SetupHeaderFieldsComeFromTheManifest) {
  json m = Manifest();
  m["display"] = {{"flags", {"background", "gradient", "tilePicture", "0x10000"}},
                  {"topColour", "#102030"},
                  {"bottomColour", 0x00ABCDEF}};
  m["wizard"] = {{"width", 640},
                 {"height", -1},
                 {"flags", {"etchedButtonBar", "themedControls"}},
                 {"font", {{"face", "Verdana"}, {"height", -12}, {"weight", "bold"}, {"italic", true}, {"charSet", 204}}},
                 {"buttonBar",
                  {{"colour", "default"},
                   {"height", 50},
                   {"controls", {{{"type", "button"}, {"id", 1}, {"style", "0x50010001"}, {"rect", {1, 2, 3, 4}}}}}}}};
  m["installedProductKey"] = {{"root", "HKLM"}, {"key", "Software\\Demo"}};
  m["requiredPath"] = ":!:#Windows#\\x.ini";
  m["downloadPrefix"] = "http://example.com/";
  std::string h = Header(m);
  // Named display flags and a raw hex string combine into one bit set.
  EXPECT_EQ(U32(h, 0), 0x2u | 0x4 | 0x40 | 0x10000);
  EXPECT_EQ(U32(h, 4), 0x00302010u) << "#RRGGBB is stored as 0x00BBGGRR";
  EXPECT_EQ(U32(h, 8), 0x00ABCDEFu);
  EXPECT_EQ(U32(h, 12), 640u);
  EXPECT_EQ(static_cast<int32_t>(U32(h, 16)), -1);
  EXPECT_EQ(U32(h, 20), 0x3u);
  EXPECT_EQ(static_cast<int32_t>(U32(h, 24)), -12);
  // The weight "bold" is stored as 700.
  EXPECT_EQ(U32(h, 24 + 16), 700u);
  EXPECT_EQ(h[24 + 20], 1) << "italic";
  EXPECT_EQ(static_cast<uint8_t>(h[24 + 23]), 204) << "character set";
  EXPECT_EQ(Face(h, 24), "Verdana");
  // Colour "default" is stored as 0xFFFFFFFF.
  EXPECT_EQ(U32(h, 84), 0xFFFFFFFFu);
  EXPECT_EQ(U32(h, 88), 50u);
  // The header's controls are a count at 92 and an offset at 96 from the start of the header.
  ASSERT_EQ(U32(h, 92), 1u);
  testpkg::Control c = testpkg::ParseControls(h, U32(h, 96), 1)[0];
  // "button" is stored as control type 3.
  EXPECT_EQ(c.type, 3);
  EXPECT_EQ(c.id, 1);
  EXPECT_EQ(c.style, 0x50010001u);
  EXPECT_EQ(std::vector<int32_t>({c.left, c.top, c.right, c.bottom}), std::vector<int32_t>({1, 2, 3, 4}));
  // Root "HKLM" is stored as the HKEY_LOCAL_MACHINE handle value.
  EXPECT_EQ(U32(h, 100), 0x80000002u);
  std::string text;
  EXPECT_TRUE(testpkg::TextField(h, 104, &text));
  EXPECT_EQ(text, "Software\\Demo");
  EXPECT_TRUE(testpkg::TextField(h, 108, &text));
  EXPECT_EQ(text, ":!:#Windows#\\x.ini");
  EXPECT_TRUE(testpkg::TextField(h, 112, &text));
  EXPECT_EQ(text, "http://example.com/");
  // Ten zero bytes fill the space between the text offsets and the page table.
  EXPECT_EQ(h.substr(116, 10), std::string(10, '\0'));
  EXPECT_EQ(U32(h, 178), 0u) << "slot 13 belongs to the installer's own closing page";
}

TEST_F(BuilderSettings, PageRecordsHoldTheirControlsAndCanBeReplacedOrRemoved) {
  json m = Manifest();
  m["wizard"]["pages"] = {
      {"welcome",
       {{"flags", {"sidePanelLine", "bannerPictureRight"}},
        {"background", "#FFFFFF"},
        {"textColour", -1},
        {"editBackground", "0x00C0C0C0"},
        {"sidePanel", {{"width", 164}, {"colour", "#000080"}, {"picture", 1}}},
        {"banner", {{"height", 0}, {"colour", "default"}, {"textColour", "#FF0000"}, {"picture", 2}}},
        {"controls",
         {{{"type", "richtext"}, {"id", 1000}, {"style", 1}, {"exStyle", 2}, {"selectable", true}, {"rect", {8, 9}},
           {"fill", true}},
          {{"type", 7}, {"id", 1001}, {"rect", {1, 2, 3, 4}}}}},
        {"bannerControls", json::array()}}},
      {"folder", nullptr},
      {"12", {{"flags", 0}}}};
  std::string h = Header(m);
  // The page table starts at 126 with one 4-byte record offset per page slot: welcome is slot 0,
  // folder 3, finish 6, and key "12" is slot 12.
  uint32_t welcome = U32(h, 126);
  ASSERT_NE(welcome, 0u);
  // Page record layout, as read below: flags, background, text and edit colours, then side panel
  // width, colour and picture, then banner height, colour, text colour and picture at 28 to 40.
  // Two 16-bit control counts follow at 44 and 46, then the control offset at 48.
  EXPECT_EQ(U32(h, welcome + 0), 0x10u | 0x800);
  EXPECT_EQ(U32(h, welcome + 4), 0x00FFFFFFu);
  EXPECT_EQ(U32(h, welcome + 8), 0xFFFFFFFFu);
  EXPECT_EQ(U32(h, welcome + 12), 0x00C0C0C0u);
  EXPECT_EQ(U32(h, welcome + 16), 164u);
  EXPECT_EQ(U32(h, welcome + 20), 0x00800000u);
  EXPECT_EQ(U32(h, welcome + 24), 1u);
  EXPECT_EQ(U32(h, welcome + 28), 0u);
  EXPECT_EQ(U32(h, welcome + 32), 0xFFFFFFFFu);
  EXPECT_EQ(U32(h, welcome + 36), 0x000000FFu);
  EXPECT_EQ(U32(h, welcome + 40), 2u);
  ASSERT_EQ(U16(h, welcome + 44), 2);
  EXPECT_EQ(U16(h, welcome + 46), 0);
  // Unlike the header's controls, a page's control offset is relative to the page record.
  std::vector<testpkg::Control> controls = testpkg::ParseControls(h, welcome + U32(h, welcome + 48), 2);
  // "richtext" is stored as type 15, and selectable becomes flags bit 1.
  EXPECT_EQ(controls[0].type, 15);
  EXPECT_EQ(controls[0].flags, 1u);
  EXPECT_EQ(controls[0].exStyle, 2u);
  // fill with a two-value rect stores 0xFFFF as right and bottom.
  EXPECT_EQ(std::vector<int32_t>({controls[0].left, controls[0].top, controls[0].right, controls[0].bottom}),
            std::vector<int32_t>({8, 9, 0xFFFF, 0xFFFF}));
  EXPECT_EQ(controls[1].type, 7);
  EXPECT_EQ(U32(h, 126 + 4 * 3), 0u) << "the folder page's record was removed";
  // A page given with no controls gets zero counts and a zero control offset.
  uint32_t twelve = U32(h, 126 + 4 * 12);
  ASSERT_NE(twelve, 0u);
  EXPECT_EQ(U16(h, twelve + 44), 0);
  EXPECT_EQ(U32(h, twelve + 48), 0u);
  // A page given in part keeps the rest of its default record.
  uint32_t finish = U32(h, 126 + 4 * 6);
  ASSERT_NE(finish, 0u);
  EXPECT_GT(U16(h, finish + 44), 0);
}

TEST_F(BuilderSettings, DefaultsGiveEveryPageOfTheOrderARecordAndTexts) {
  json m = Manifest();
  std::string h = Header(m);
  // These are the slots of the default page order checked at 68 below.
  for (int t : {0, 3, 4, 5, 6}) {
    uint32_t page = U32(h, 126 + 4 * t);
    ASSERT_NE(page, 0u) << t;
    EXPECT_GT(U16(h, page + 44), 0) << t;
    EXPECT_GT(U16(h, page + 46), 0) << "banner with title and subtitle";
  }
  std::string b = Language(m);
  std::string text;
  EXPECT_TRUE(testpkg::TextField(b, 16, &text));
  EXPECT_EQ(text, "Demo");
  EXPECT_TRUE(testpkg::TextField(b, 24, &text));
  EXPECT_EQ(text, "English");
  EXPECT_TRUE(testpkg::TextField(b, 32, &text));
  EXPECT_EQ(text, "#Program Files#\\Demo");
  EXPECT_FALSE(testpkg::TextField(b, 44, &text)) << "no remembered folder unless asked";
  // The page order is one byte per slot number, ended by 0xFF.
  EXPECT_EQ(b.substr(68, 6), std::string("\x00\x03\x04\x05\x06\xFF", 6));
  // The default title message is built from the product name.
  EXPECT_EQ(Group(b, 7).at(0), "Demo Install Program");
  EXPECT_EQ(Group(b, 7).at(31), "This file contains invalid data.");
  EXPECT_EQ(Group(b, 8).at(1), "&Next >");
  EXPECT_EQ(Group(b, 3).at(8), "%d Mb");
}

TEST_F(BuilderSettings, LanguageBlockFieldsComeFromTheManifest) {
  json m = Manifest();
  m["flags"] = {"registerUninstall", 0x1};
  m["flags2"] = {"titlesInCaptions"};
  m["folderRegistry"] = {{"root", "HKLM_OR_HKCU"}, {"key", "Software\\Demo"}, {"value", "Dir\\UserDir"}};
  m["folderIni"] = {{"file", "#Windows#\\demo.ini"}, {"section", "Demo"}, {"key", "Dir"}, {"write", false}};
  m["languages"] = {{{"name", "One"}, {"product", "Demo One"}, {"defaultFolder", "C:\\Demo"}}};
  std::string b = Language(m);
  // registerUninstall and a raw 0x1 mix in one list. The 0x4 comes from folderRegistry, because
  // folderIni has write false.
  EXPECT_EQ(U32(b, 0), 0x20u | 0x1 | 0x4) << "remembering in the registry is on, in the INI file off";
  EXPECT_EQ(U32(b, 4), 0x20000000u);
  // The registry root name is stored as a number at 40.
  EXPECT_EQ(U32(b, 40), 4u);
  std::map<size_t, std::string> texts = {{16, "Demo One"},      {24, "One"},  {32, "C:\\Demo"},
                                         {44, "Software\\Demo"}, {48, "Dir\\UserDir"},
                                         {56, "#Windows#\\demo.ini"}, {60, "Demo"}, {64, "Dir"}};
  for (const auto& [field, expected] : texts) {
    std::string text;
    EXPECT_TRUE(testpkg::TextField(b, field, &text)) << field;
    EXPECT_EQ(text, expected) << field;
  }
  // These fields between the text offsets must stay zero.
  for (size_t reserved : {8u, 12u, 20u, 28u, 36u, 52u}) EXPECT_EQ(U32(b, reserved), 0u) << reserved;
}

TEST_F(BuilderSettings, PageOrderHoldsAtMostThirteenPages) {
  json m = Manifest();
  json order = json::array();
  for (int i = 0; i < 13; ++i) order.push_back(i % 2 ? "welcome" : "folder");
  m["pageOrder"] = order;
  std::string b = Language(m);
  // Thirteen pages fill bytes 68 to 80, so the 0xFF terminator lands at 81.
  EXPECT_EQ(static_cast<uint8_t>(b[68 + 13]), 0xFF);
  EXPECT_EQ(b[68 + 14], 0) << "room for the closing page the installer appends";
  order.push_back("finish");
  m["pageOrder"] = order;
  // Build returns text that is searched for the refusal message.
  EXPECT_NE(Build(m).find("at most 13 pages"), std::string::npos);
  // A page order entry that is not a page name is reported by its index.
  m["pageOrder"] = {"welcome", 13};
  EXPECT_NE(Build(m).find("pageOrder[1]"), std::string::npos);
}

TEST_F(BuilderSettings, StringGroupsAreReplacedPatchedRemovedOrReadFromFiles) {
  Put("licence.txt", "\xEF\xBB\xBFLicence text\r\nline 2");
  json m = Manifest();
  m["strings"] = {{"welcome", {"Hello", "Sub"}},
                  {"messages", {{"0", "Demo Setup"}, {"40", "Forty"}}},
                  {"licence", {{"3", {{"file", "licence.txt"}}}}},
                  {"buttons", nullptr},
                  {"11", {"eleven"}}};
  std::string b = Language(m);
  // A plain array replaces the whole group.
  EXPECT_EQ(Group(b, 0), (std::vector<std::string>{"Hello", "Sub"}));
  std::vector<std::string> messages = Group(b, 7);
  // An object patches single indices. Index 40 extends the group to 41 entries, and the indices
  // between the defaults and 40 are empty.
  ASSERT_EQ(messages.size(), 41u);
  EXPECT_EQ(messages[0], "Demo Setup");
  EXPECT_EQ(messages[12], "Out of memory!") << "the other defaults stay";
  EXPECT_EQ(messages[36], "");
  EXPECT_EQ(messages[40], "Forty");
  // A file-valued entry is read as text with its CR LF line ends kept.
  EXPECT_EQ(Group(b, 2).at(3), "Licence text\r\nline 2") << "the byte order mark is dropped";
  // A null group is removed, so its offset is 0.
  EXPECT_EQ(U32(b, 86 + 4 * 8), 0u) << "group 8 removed";
  // A numeric key selects the group by number.
  EXPECT_EQ(Group(b, 11), (std::vector<std::string>{"eleven"}));
  EXPECT_EQ(U32(b, 86 + 4 * 12), 0u);
}

TEST_F(BuilderSettings, TextsAreConvertedToTheirCodePageOrRefused) {
  json m = Manifest();
  m["product"] = "Café";
  m["languages"] = {{{"name", "Français"}},
                    {{"name", "Русский"}, {"codepage", "CP1251"}, {"product", "Кафе"}, {"strings", {{"welcome", {"Привет"}}}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // Record 5176 holds the product name with a NUL terminator, written in the default code page.
  EXPECT_EQ(f.One(5176).content, std::string("Caf\xE9\0", 5));
  std::string text;
  testpkg::TextField(f.All(5182)[0]->content, 24, &text);
  EXPECT_EQ(text, "Fran\xE7" "ais");
  testpkg::TextField(f.All(5182)[1]->content, 24, &text);
  // The second language's name, product and strings are written in the code page it names.
  EXPECT_EQ(text, "\xD0\xF3\xF1\xF1\xEA\xE8\xE9");
  std::vector<std::string> welcome;
  testpkg::StringGroup(f.All(5182)[1]->content, 0, &welcome);
  EXPECT_EQ(welcome.at(0), "\xCF\xF0\xE8\xE2\xE5\xF2");

  // A character the code page cannot hold is refused, with its path, code point and code page
  // named in the message.
  m["languages"][0]["strings"] = {{"welcome", {"ok", "中文"}}};
  std::string error = Build(m);
  EXPECT_NE(error.find("languages[0].strings.welcome[1]"), std::string::npos) << error;
  EXPECT_NE(error.find("U+4E2D"), std::string::npos) << error;
  EXPECT_NE(error.find("WINDOWS-1252"), std::string::npos) << error;
  // An embedded NUL is refused as well, since texts are NUL-terminated.
  m["languages"][0]["strings"] = {{"welcome", {std::string("a\0b", 3)}}};
  EXPECT_NE(Build(m).find("U+0000"), std::string::npos);
  m["languages"][0]["codepage"] = "NO-SUCH-CODEPAGE";
  EXPECT_NE(Build(m).find("unknown code page 'NO-SUCH-CODEPAGE'"), std::string::npos);
}

TEST_F(BuilderSettings, PicturesAreStoredAsPackedBitmapsAndBackgroundsWithTheirSizes) {
  std::string small = TinyBmp(3, 2), large = TinyBmp(5, 4);
  Put("small.bmp", small);
  Put("large.bmp", large);
  json m = Manifest();
  m["pictures"] = {"small.bmp", nullptr, "large.bmp"};
  m["backgrounds"] = {"large.bmp", {{"source", "small.bmp"}, {"width", 1024}, {"height", 768}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // Record 5174 is the picture table: a count, then one offset per slot, with 0 for a null slot.
  std::string table = f.One(5174).content;
  ASSERT_EQ(U32(table, 0), 3u);
  EXPECT_EQ(U32(table, 8), 0u) << "an empty slot";
  // Stored pictures drop the 14-byte bitmap file header.
  EXPECT_EQ(table.substr(U32(table, 4), small.size() - 14), small.substr(14));
  EXPECT_EQ(table.substr(U32(table, 12), large.size() - 14), large.substr(14));

  std::vector<uint16_t> types = f.Types();
  // The 5188 record comes directly before one 5175 record per background, in manifest order.
  auto sizes = std::find(types.begin(), types.end(), 5188);
  ASSERT_NE(sizes, types.end());
  EXPECT_EQ(*(sizes + 1), 5175);
  EXPECT_EQ(*(sizes + 2), 5175);
  EXPECT_EQ(f.One(5188).content, std::string("\x02\0\0\0\x05\0\0\0\x04\0\0\0\x00\x04\0\0\x00\x03\0\0", 20));
  EXPECT_EQ(f.All(5175)[0]->content, large) << "background pictures keep their file header";
  EXPECT_EQ(f.All(5175)[1]->content, small);

  std::string cut = small.substr(0, small.size() - 1);
  Put("cut.bmp", cut);
  m["pictures"] = {"cut.bmp"};
  EXPECT_NE(Build(m).find("cut short"), std::string::npos);
  std::string gap = small;
  gap[10] = 60;  // rows said to start 6 bytes after the header
  Put("gap.bmp", gap);
  m["pictures"] = json::array();
  m["backgrounds"] = {"gap.bmp"};
  EXPECT_NE(Build(m).find("rows must follow the colour table"), std::string::npos);
}

TEST_F(BuilderSettings, TitleTextAndStyle) {
  json m = Manifest();
  // With no title given, no 5181 style record is written.
  EXPECT_TRUE(BuildAndRead(m).All(5181).empty());
  m["title"] = {{"text", "Demo 2"},
                {"shadowColour", "#010203"},
                {"textColour", "#FFFFFF"},
                {"align", "right"},
                {"font", {{"face", "Arial"}, {"height", -40}}}};
  testpkg::SetupFile f = BuildAndRead(m);
  // The title text takes the place of the product name in record 5176.
  EXPECT_EQ(f.One(5176).content, std::string("Demo 2\0", 7));
  std::string s = f.One(5181).content;
  ASSERT_EQ(s.size(), 72u);
  // The style record holds the shadow colour at 0 and the text colour at 4. Alignment is at 8, and
  // the font record starts at 12.
  EXPECT_EQ(U32(s, 0), 0x00030201u);
  EXPECT_EQ(U32(s, 4), 0x00FFFFFFu);
  EXPECT_NE(U32(s, 8), 0u);
  EXPECT_EQ(static_cast<int32_t>(U32(s, 12)), -40);
  EXPECT_EQ(Face(s, 12), "Arial");
}

}  // namespace
