// The loader on packages written byte by byte: what it keeps, what it chooses, what it refuses.
#include <gtest/gtest.h>

#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "package/settings.h"
#include "scenario/sim_machine.h"
#include "startup/installer_session.h"
#include "startup/win_main.h"

namespace {

// Before each load, both the simulated program path and g_text.setupProgramPath are set to this
// path.
const char kSetup[] = "C:\\dist\\setup.exe";

// Group 7 holds the message texts in 36 slots, of which only 0 and 31 are set. Group 8 holds the
// button labels, and groups 0 to 6 stay empty.
LanguageSpec English() {
  LanguageSpec s;
  std::vector<std::string> messages(36);
  messages[0] = "Demo Install Program";
  messages[31] = "This file contains invalid data.";
  s.groups.resize(9);
  s.groups[7] = messages;
  s.groups[8] = {"< &Back", "&Next >", "E&xit"};
  return s;
}

// The smallest package that loads: the stub with its signature, a setup header record, one
// language block, any extra records, and the data section. Its first record starts at offset 1018.
Bytes Minimal(const Bytes& extraRecords = "", const Bytes& data = "") {
  return StubAndSignature() + Record(5173, EmptySetupHeader()) + Record(5182, LanguageBlockContent(English())) +
         extraRecords + DataSection(data);
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { FreePackage(); }
  // Clears the installer state and sets a 1024 by 768 screen, which the picture choice below
  // measures against. Tests call it again between loads within one test.
  void Reset() {
    ResetInstallerState();
    sim::Current().programPath = kSetup;
    strcpy(g_text.setupProgramPath, kSetup);
    g_startup.screenWidth = 1024;
    g_startup.screenHeight = 768;
  }
  // Writes the package over the program file and reports only whether the load returned kLoadOk,
  // so kLoadIncomplete and every other code count as failure.
  bool Load(const Bytes& package) {
    machine.WriteFile(kSetup, package);
    return LoadInstallerPackage() == kLoadOk;
  }
  TestMachine machine;
};

TEST_F(Loader, FindsTheSignatureFromOffset1012OnlyBelowTwoMillion) {
  // Minimal puts its six-byte signature at offset 1012, so its records start at 1018.
  EXPECT_TRUE(Load(Minimal()));
  EXPECT_EQ(g_package.firstRecordOffset, 1018u);

  Reset();
  // Copies Minimal from offset 1012 on, so its signature stays in place while an earlier copy sits
  // at offset 1000.
  Bytes early = Bytes(1000, 'M') + "wwgT)H" + Bytes(6, 'M') + Minimal().substr(1012);
  EXPECT_TRUE(Load(early)) << "a signature before offset 1012 is not seen; the later one is";
  EXPECT_EQ(g_package.firstRecordOffset, 1018u);

  Reset();
  // The search reads the bytes before offset 2,000,000: the last signature it can see ends there.
  Bytes late = StubAndSignature(2000000 - 6) + Minimal().substr(1018);
  EXPECT_TRUE(Load(late));
  EXPECT_EQ(g_package.firstRecordOffset, 2000000u);

  Reset();
  // One byte later, the signature would end at 2,000,001, past what the search reads, so no
  // package is found.
  Bytes tooLate = StubAndSignature(2000000 - 5) + Minimal().substr(1018);
  EXPECT_FALSE(Load(tooLate));
  EXPECT_TRUE(machine.Events().empty()) << "a missing package fails silently";
}

// Records after a language block belong to that language until the next block. The last argument
// of Record picks a zlib (1) or bzip2 (2) envelope, and the lists compared below match the
// unpacked bytes.
TEST_F(Loader, KeepsEachLanguagesRecordsAndActivatesLanguageZero) {
  LanguageSpec german = English();
  german.languageName = "Deutsch";
  german.defaultFolder = "C:\\Programme\\Demo";
  german.groups[8] = {"< &Zurueck", "&Weiter >", "&Beenden"};
  // A file-list record header with zero length and no content. The list of language 0 read before
  // it stays in place.
  Bytes zeroLength;
  PutU16(zeroLength, 5178);
  PutU16(zeroLength, 0);
  PutU32(zeroLength, 0);
  Bytes package = StubAndSignature() + Record(5173, EmptySetupHeader(), 1) +
                  Record(5182, LanguageBlockContent(English()), 2) + Record(5178, FileListBytes({FileEntryBytes("list-0")})) + zeroLength +
                  Record(5189, "uninstall-0", 1) + Record(5182, LanguageBlockContent(german)) +
                  Record(5178, FileListBytes({FileEntryBytes("list-1")}), 2) + Record(5189, "uninstall-1") + Record(5184, "ini-1") +
                  Record(5176, Bytes("Demo Title") + '\0') + Record(9999, "unknown records are skipped") +
                  DataSection("");
  ASSERT_TRUE(Load(package));
  EXPECT_EQ(g_package.languageCount, 2);
  EXPECT_EQ(g_run.activeLanguage, 0);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(g_package.fileLists[0].data), g_package.fileLists[0].size),
            FileListBytes({FileEntryBytes("list-0")}));
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(g_package.fileLists[1].data), g_package.fileLists[1].size),
            FileListBytes({FileEntryBytes("list-1")}));
  // "uninstall-0" is 11 bytes. Language 0 has no 5184 record, so its ini list is null, while
  // language 1's list holds "ini-1".
  EXPECT_EQ(g_package.uninstallData[0].size, 11u);
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(g_package.uninstallData[1].data), 11), "uninstall-1");
  EXPECT_EQ(g_package.iniLists[0].data, nullptr);
  EXPECT_EQ(g_package.iniLists[1].size, 5u);
  // The title is kept once for the package, not per language.
  EXPECT_STREQ(reinterpret_cast<char*>(g_package.titleText.data), "Demo Title");
  EXPECT_STREQ(g_package.languageFolders[0], "C:\\Program Files\\Demo");
  EXPECT_STREQ(g_package.languageFolders[1], "C:\\Programme\\Demo");
  EXPECT_STREQ(g_text.installFolder, "C:\\Program Files\\Demo");
  // GetString reads from the active language, here language 0.
  EXPECT_STREQ(GetString(8, 1), "&Next >");
  EXPECT_FALSE(g_run.previewMode);

  // Switching keeps the folder typed for the language left.
  strcpy(g_text.installFolder, "D:\\Typed");
  // Switching stores the current install folder in the slot of the language being left and loads
  // the slot of the language entered. That is how "D:\Typed" returns on the way back to language
  // 0.
  ActivateLanguage(1);
  EXPECT_STREQ(GetString(8, 1), "&Weiter >");
  EXPECT_STREQ(g_text.installFolder, "C:\\Programme\\Demo");
  ActivateLanguage(0);
  EXPECT_STREQ(g_text.installFolder, "D:\\Typed");
}

// Each of these indexes yields an empty string rather than null. Index 35 lies within group 7's 36
// slots but is unset, 36 is past them, group 3 exists with no texts, group 13 is past the nine
// groups, and negative indexes are refused.
TEST_F(Loader, StringsOutsideTheirGroupAreEmpty) {
  ASSERT_TRUE(Load(Minimal()));
  EXPECT_STREQ(GetString(7, 31), "This file contains invalid data.");
  EXPECT_STREQ(GetString(7, 35), "");
  EXPECT_STREQ(GetString(7, 36), "") << "group 7 holds 36 texts";
  EXPECT_STREQ(GetString(13, 0), "");
  EXPECT_STREQ(GetString(3, 0), "") << "absent group";
  EXPECT_STREQ(GetString(-1, 0), "");
  EXPECT_STREQ(GetString(8, -1), "");
}

// The loader appends page 13 and an 0xFF end marker to the given order, so an empty order becomes
// {13, 0xFF}. Page types may repeat, and thirteen entries plus these two bytes make fifteen.
TEST_F(Loader, PageOrderEndsWithTheClosingPage) {
  struct {
    std::vector<uint8_t> order;
    std::vector<uint8_t> expected;
  } cases[] = {
      {{0, 3, 5, 6}, {0, 3, 5, 6, 13, 0xFF}},
      {{}, {13, 0xFF}},
      {{10, 0, 1, 2, 3, 4, 5, 6}, {10, 0, 1, 2, 3, 4, 5, 6, 13, 0xFF}},
      {{0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 13, 0xFF}},
  };
  for (const auto& c : cases) {
    Reset();
    LanguageSpec s = English();
    s.pageOrder = c.order;
    ASSERT_TRUE(Load(StubAndSignature() + Record(5173, EmptySetupHeader()) + Record(5182, LanguageBlockContent(s)) +
                     DataSection("")));
    std::vector<uint8_t> order(g_package.languages[0].pageOrder, g_package.languages[0].pageOrder + c.expected.size());
    EXPECT_EQ(order, c.expected);
  }
  // Fourteen page types leave no room for the closing page.
  Reset();
  LanguageSpec s = English();
  // Fourteen entries would need sixteen bytes, and the load is refused.
  s.pageOrder = std::vector<uint8_t>(14, 0);
  EXPECT_FALSE(Load(StubAndSignature() + Record(5173, EmptySetupHeader()) + Record(5182, LanguageBlockContent(s)) +
                    DataSection("")));
}

// Slot i of the page table is the u32 at header offset 126 + 4i, an offset within the header. A
// page record is 56 bytes, with its control count at byte 44 and, at byte 48, the offset of its
// 32-byte controls relative to the record.
TEST_F(Loader, ThePageTableGetsTheBuiltInClosingPage) {
  Bytes header = EmptySetupHeader();
  Bytes welcome(56, '\0');
  welcome[44] = 1;                         // one page control
  SetU32(welcome, 48, 56);                 // right after the record
  welcome += Bytes(32, '\x01');
  // EmptySetupHeader is 182 bytes, so the welcome record lands at offset 182, as the check on
  // pageRecords[0] shows.
  SetU32(header, 126 + 0 * 4, static_cast<uint32_t>(header.size()));
  header += welcome;
  ASSERT_TRUE(Load(StubAndSignature() + Record(5173, header) + Record(5182, LanguageBlockContent(English())) +
                   DataSection("")));
  EXPECT_EQ(g_package.header.pageRecords[0], g_package.header.block.data + 182);
  // An unused slot stays null. Slot 13 gets the built-in record even though the header leaves it
  // empty.
  EXPECT_EQ(g_package.header.pageRecords[3], nullptr);
  EXPECT_EQ(g_package.header.pageRecords[13], kClosingPageRecord);
  EXPECT_EQ(kClosingPageRecord[56], 15) << "a rich-text control";
  EXPECT_EQ(kClosingPageRecord[58], 100) << "with id 100";
}

// The table is a u32 count followed by width and height pairs, and the result is an index into it,
// or -1 for an empty table. Traced for 1024 by 768: 1024x1024 covers the screen and beats 800x600,
// and 1024x768 beats both 1600x1200 and 640x480. Of two covering pictures the smaller wins in
// either order, and of two that fall short, 800x600 beats 640x480.
TEST(ScreenChoice, PrefersAPictureThatReachesTheScreen) {
  struct {
    std::vector<std::pair<int, int>> sizes;
    int expected;
  } cases[] = {
      {{{800, 600}, {1024, 1024}}, 1},
      {{{640, 480}, {800, 600}}, 1},
      {{{1600, 1200}, {1024, 768}, {640, 480}}, 1},
      {{{640, 480}, {1024, 768}}, 1},
      {{{1600, 1200}, {1280, 1024}}, 1},
      {{{1280, 1024}, {1600, 1200}}, 0},
      {{{800, 600}, {1600, 400}}, 1},
      {{{1600, 400}, {800, 600}}, 0},
      {{{500, 500}}, 0},
      {{}, -1},
  };
  for (const auto& c : cases) {
    Bytes table;
    PutU32(table, static_cast<uint32_t>(c.sizes.size()));
    for (auto [w, h] : c.sizes) {
      PutU32(table, static_cast<uint32_t>(w));
      PutU32(table, static_cast<uint32_t>(h));
    }
    EXPECT_EQ(ChooseScreenEntry(reinterpret_cast<const uint8_t*>(table.data()), static_cast<uint32_t>(table.size()),
                                1024, 768),
              c.expected)
        << "first entry " << (c.sizes.empty() ? 0 : c.sizes[0].first);
  }
  // A count larger than the record holds reads only the pairs that are there.
  Bytes table;
  // The count says 1000, but 12 bytes hold only the count and one pair, so entry 0 is chosen. At
  // 11 bytes no full pair remains and the result is -1.
  PutU32(table, 1000);
  PutU32(table, 1024);
  PutU32(table, 768);
  EXPECT_EQ(ChooseScreenEntry(reinterpret_cast<const uint8_t*>(table.data()), 12, 1024, 768), 0);
  EXPECT_EQ(ChooseScreenEntry(reinterpret_cast<const uint8_t*>(table.data()), 11, 1024, 768), -1);
}

// For this screen the 5188 table chooses entry 1, the 1024x1024 picture. Pictures are counted from
// the table record on, so "picture-a" before it is not counted. "large" is picture 1 and is kept
// unpacked, while neither "small" nor "extra" is kept.
TEST_F(Loader, LoadsOnlyTheBackgroundPictureChosenForTheScreen) {
  Bytes table;
  PutU32(table, 2);
  for (uint32_t v : {800u, 600u, 1024u, 1024u}) PutU32(table, v);
  ASSERT_TRUE(Load(Minimal(Record(5175, "picture-a") + Record(5188, table) + Record(5175, "small") +
                           Record(5175, "large", 1) + Record(5175, "extra"))));
  EXPECT_EQ(Bytes(reinterpret_cast<char*>(g_package.backgroundPicture.data), g_package.backgroundPicture.size), "large");

  Reset();
  // A picture record with no table before it is not loaded.
  ASSERT_TRUE(Load(Minimal(Record(5175, "no table before it"))));
  EXPECT_EQ(g_package.backgroundPicture.data, nullptr);

  Reset();
  // With a resume number set, neither the chosen picture nor the 5174 record is kept.
  g_options.resumeNumber = 1;
  ASSERT_TRUE(Load(Minimal(Record(5188, table) + Record(5175, "small") + Record(5174, "pictures"))));
  EXPECT_EQ(g_package.backgroundPicture.data, nullptr) << "not in resume mode";
  EXPECT_EQ(g_package.pictureTable.data, nullptr);
}

TEST_F(Loader, IncompleteDataSectionShowsTheInvalidDataMessage) {
  // The data section declares eight bytes of file data, and three of them are cut off.
  Bytes package = Minimal("", "12345678");
  package.resize(package.size() - 3);
  machine.WriteFile(kSetup, package);
  EXPECT_EQ(LoadInstallerPackage(), kLoadIncomplete) << "the texts are loaded, the file data are not all there";
  EXPECT_TRUE(machine.Events().empty()) << "loading shows nothing itself";
  // The run shows the package's own words for it, once, and ends with -1.
  std::string line;
  // WinMain reports the incomplete load with message 31 under the caption of message 0, both from
  // the loaded language, and returns kExitFailed.
  EXPECT_EQ(WinMain(nullptr, nullptr, line.data(), 1), kExitFailed);
  auto events = machine.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["event"], "message_box");
  EXPECT_EQ(events[0]["text"], "This file contains invalid data.");
  EXPECT_EQ(events[0]["caption"], "Demo Install Program");
  EXPECT_EQ(events[0]["type"], 0x40);

  // The same with a preview record loads: a preview needs no file data.
  Reset();
  // The preview record is a u16 page followed by a u16 language, here page 4 of language 0. The
  // load succeeds even though the data section is cut, and preview mode is on.
  Bytes preview;
  PutU16(preview, 4);
  PutU16(preview, 0);
  package = Minimal(Record(5179, preview), "12345678");
  package.resize(package.size() - 3);
  EXPECT_TRUE(Load(package));
  EXPECT_TRUE(g_run.previewMode);
  EXPECT_EQ(g_package.previewPage, 4);
}

TEST_F(Loader, PreviewLanguageBeyondTheLanguagesFallsBackToLanguageZero) {
  // Language 7 does not exist in a one-language package, so activation falls back to language 0.
  // The page value 0xFFFF does not stop the load.
  Bytes preview;
  PutU16(preview, 0xFFFF);
  PutU16(preview, 7);
  ASSERT_TRUE(Load(Minimal(Record(5179, preview, 1))));  // read raw whatever the flags say
  EXPECT_EQ(g_run.activeLanguage, 0);
}

TEST_F(Loader, ResumeModeWantsNoFileDataAfterTheSizeField) {
  g_options.resumeNumber = 1;
  // An empty data section loads, while four bytes of data after the size field are refused.
  EXPECT_TRUE(Load(Minimal("", "") ));
  Reset();
  g_options.resumeNumber = 1;
  EXPECT_FALSE(Load(Minimal("", "data")));
}

// In an envelope record, offset 8 holds the declared unpacked size and byte 12 the method, and
// byte 16 lies inside the packed stream. Each of the four damaged records makes the load fail.
TEST_F(Loader, DecompressionFailures) {
  Bytes content = "hello, compressed world";
  Bytes shortSize = Record(5176, content, 1);
  SetU32(shortSize, 8, static_cast<uint32_t>(content.size() - 1));  // declared one byte too small
  Bytes badMethod = Record(5176, content, 1);
  // 3 is not a method the loader accepts.
  badMethod[12] = 3;
  Bytes damaged = Record(5176, content, 1);
  damaged[16] ^= 0x55;
  Bytes bzShort = Record(5176, content, 2);
  SetU32(bzShort, 8, static_cast<uint32_t>(content.size() - 1));
  for (const Bytes& r : {shortSize, badMethod, damaged, bzShort}) {
    Reset();
    EXPECT_FALSE(Load(Minimal(r)));
  }
  // detailCode keeps the code of the last failure, the bzip2 case, whose high byte is 0x41.
  EXPECT_EQ(g_stream.detailCode >> 8, 0x41) << "bzip2 failing into memory";
  Reset();
  // A declared size that matches the content, NUL included, loads, and the title reads back.
  EXPECT_TRUE(Load(Minimal(Record(5176, content + '\0', 2))));
  EXPECT_STREQ(reinterpret_cast<char*>(g_package.titleText.data), content.c_str());
}

// Where the data section starts is told without loading (for the copy made from removable media):
// the same walk over the record headers, stepping over empty records, refusing what loading refuses.
TEST_F(Loader, FindsTheDataStartByWalkingTheRecordHeaders) {
  // A file-list record header with no content, placed between the language block and the data
  // section.
  Bytes empty = RecordHeader(5178, 0, 0);
  Bytes withData = Minimal(empty, FileData("file data"));
  struct Case {
    const char* name;
    Bytes package;
    uint32_t dataStart;  // 0: not found
  } cases[] = {
      {"records, an empty one among them, then the data",
       withData, static_cast<uint32_t>(Minimal(empty).size() - 4)},
      {"no signature", Bytes(1100, 'M') + Minimal().substr(1018), 0},
      {"a record that runs past the end", StubAndSignature() + RecordHeader(5173, 0, 1000000) + "x", 0},
      {"cut inside a record header", Minimal().substr(0, 1018 + 4), 0},
      {"no data section", Minimal().substr(0, Minimal().size() - DataSection("").size()), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.WriteFile(kSetup, c.package);
    // FindDataStart works on an open handle and does not load anything. The handle is closed after
    // each case.
    plat::FileHandle file = OpenExisting(kSetup, kOpenRead);
    ASSERT_NE(file, plat::InvalidFile());
    // The start found is four bytes before the end of Minimal(empty), so the file data after it do
    // not move it. Each refused case yields 0.
    EXPECT_EQ(FindDataStart(file), c.dataStart);
    CloseFile(file);
  }
  Reset();
  ASSERT_TRUE(Load(withData));
  EXPECT_EQ(g_package.dataStart, static_cast<uint32_t>(Minimal(empty).size() - 4)) << "loading agrees";
}

}  // namespace
