// The uninstall log behind the installed uninstaller, checked byte by byte: which entries are
// listed and how, the uninstall data block, the terminator, appending to an earlier log, and
// uninstallers that cannot be extended. Packages come from the builder; the entry results are
// set the way the installation loop leaves them.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builder/build_fixture.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/format.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "scenario/loaded_setup.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"
#include "system/post_install.h"
#include "system/uninstall_log.h"
#include "wizard/wizard_state.h"

namespace {

using nlohmann::json;

constexpr const char* kFolder = "C:\\Program Files\\Demo";
constexpr const char* kUninstaller = "C:\\Program Files\\Demo\\uninstall.exe";

struct Logged {
  std::string folder, name;
  uint8_t flags;
};

// Record 4661 as the uninstaller expects it.
Bytes FilesRecord(const std::vector<Logged>& files) {
  Bytes payload;
  PutU32(payload, static_cast<uint32_t>(files.size()));
  for (const Logged& f : files) payload += CountedText(f.folder) + CountedText(f.name) + static_cast<char>(f.flags);
  return RecordHeader(4661, 0, static_cast<uint32_t>(payload.size())) + payload;
}

// What the installation loop writes for the uninstaller entry: the image, the texts record and
// a terminator with flags 0.
Bytes NewUninstaller(const std::string& image, const std::string& texts = "uninstall texts") {
  Bytes payload;
  PutU16(payload, 1);
  PutU16(payload, 1);
  payload += CountedText(texts);
  return image + RecordHeader(4660, 0, static_cast<uint32_t>(payload.size())) + payload + RecordHeader(0x7F7F, 0, 0);
}

json File(const std::string& path, json extra = json::object()) {
  extra["path"] = path;
  if (!extra.contains("source") && !extra.contains("flags")) extra["source"] = json{{"text", "content of " + path}};
  if (extra.contains("flags") && !extra.contains("source")) {
    bool folderOnly = false;
    for (const auto& f : extra["flags"]) folderOnly |= f == "folderOnly";
    if (!folderOnly) extra["source"] = json{{"text", "content of " + path}};
  }
  return extra;
}

class UninstallLogTest : public BuildTest {
 protected:
  ~UninstallLogTest() override {
    FreePackage();
    ResetInstallState();
  }

  // Builds the manifest, puts the setup program on a new machine and loads it the way the
  // installer does; the installation folder is kFolder.
  void Load(json manifest, const std::string& preset = "10") {
    if (!manifest.contains("uninstaller")) manifest["uninstaller"] = json{{"text", "MZ the uninstaller's image"}};
    if (!manifest.contains("product")) manifest["product"] = "Demo";
    std::string error = Build(manifest);
    ASSERT_EQ(error, "") << manifest.dump(2);
    setupFile_ = testpkg::ReadSetupFile(setup());
    machine_ = std::make_unique<TestMachine>(preset);
    ASSERT_EQ(LoadSetupOnMachine(*machine_, setupFile_.bytes, kFolder), kLoadOk);
  }

  std::string Image() const { return setupFile_.One(5183).content; }

  // Sets the results of the active list's entries in order, as the loop leaves them.
  void SetResults(const std::vector<uint16_t>& results) {
    FileListWalk walk;
    BeginActiveFileList(&walk);
    FileEntry e;
    size_t i = 0;
    while (NextEntry(&walk, &e)) {
      ASSERT_LT(i, results.size());
      SetEntryResult(e, results[i++]);
    }
    ASSERT_EQ(i, results.size());
  }

  // What the loop does on reaching the uninstaller entry: the file and the two paths.
  void PlaceUninstaller(const Bytes& content, const char* path = kUninstaller) {
    machine_->WriteFile(path, content);
    CopyText(g_text.uninstallerPath, path, sizeof g_text.uninstallerPath);
    CopyText(g_text.uninstallerFolder, path, sizeof g_text.uninstallerFolder);
    char* slash = strrchr(g_text.uninstallerFolder, '\\');
    slash[1] = 0;
  }

  std::string Read(const char* path = kUninstaller) { return machine_->ReadFile(path); }

  testpkg::SetupFile setupFile_;
  std::unique_ptr<TestMachine> machine_;
};

// Every kind of entry once: which are listed, with which folder and flags.
TEST_F(UninstallLogTest, FirstInstallationByteByByte) {
  json manifest = {
      {"languages", json::array({json{{"name", "English"}}})},
      {"uninstallData",
       {{"options", {2, 0, 0}},
        {"registryKeys", json::array({json{{"root", "HKLM"}, {"key", "Software\\Demo"}}})},
        {"folders", json::array({"#AppData#\\Demo"})}}},
      {"files",
       json::array({
           File("readme.txt"),                                                            // 0: 25
           File("Data\\Maps\\map1.dat", {{"flags", {"checkInUse"}}}),                       // 1: 23
           File("sys\\demo.ini", {{"destination", "windows"}, {"flags", {"sharedCount"}}}),  // 2: 25
           json{{"path", "uninstall.exe"}, {"uninstaller", true}},                         // 3: 0
           File("demo.ttf", {{"destination", "fonts"}}),                                   // 4: 500
           File("bin\\com.dll", {{"flags", {"selfRegister"}}}),                             // 5: 501
           File("bin\\script.dll", {{"flags", {"selfRegister"}}, {"flags2", {"registryScript"}}}),  // 6: 23
           File("keep.txt", {{"flags", {"keepOnUninstall"}}}),                              // 7: 25, not listed
           File("skipped.txt"),                                                            // 8: 0, not listed
           File("denied.txt"),                                                             // 9: 27, not listed
           File("Logs\\", {{"flags", {"folderOnly", "checkInUse"}}}),                        // 10: 0, listed
           File("shared.dll", {{"destination", "shared"}, {"flags", {"sharedCount", "checkInUse"}}}),  // 11: 25
           File("later.dll", {{"flags", {"selfRegister"}}}),                                // 12: 502, not listed
           File("Old\\", {{"flags", {"folderOnly"}}, {"os", {"95"}}}),                       // 13: not for Windows 10
           File("local.dll", {{"flags", {"sharedCount", "selfRegister"}}, {"flags2", {"typeLibrary"}}}),  // 14: 25
           File("extra.txt", {{"destination", "folder"}, {"destinationFolder", "c:\\PROGRAM FILES\\demo\\Extra"}}),  // 15: 25
           File("next.txt", {{"destination", "folder"}, {"destinationFolder", "C:\\Program Files\\Demo2"}}),  // 16: 25
           File("Sub\\Deeper\\ONE.TXT", {{"destination", "appData"}}),                       // 17: 23
       })}};
  Load(manifest);
  SetResults({25, 23, 25, 0, 500, 501, 23, 25, 0, 27, 0, 25, 502, 0, 25, 25, 25, 23});
  Bytes before = NewUninstaller(Image());
  PlaceUninstaller(before);

  WriteUninstallLog();

  Bytes expected = before.substr(0, before.size() - 8);
  expected += FilesRecord({
      {".", "readme.txt", 0},
      {".\\Data\\Maps", "map1.dat", 8},
      {"C:\\Windows", "demo.ini", 1},
      {"C:\\Windows\\Fonts", "demo.ttf", 2},
      {".\\bin", "com.dll", 4},
      {".\\bin", "script.dll", 0},
      {".\\Logs", "", 0},
      {"C:\\Windows\\system32", "shared.dll", 9},
      {".", "local.dll", 0},
      {".\\Extra", "extra.txt", 0},
      {"C:\\Program Files\\Demo2", "next.txt", 0},
      {"C:\\Users\\User\\AppData\\Roaming\\Sub\\Deeper", "ONE.TXT", 0},
  });
  expected += setupFile_.One(5189).content;
  expected += RecordHeader(0x7F7F, 2, 0);
  EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(expected));
  // The block holds the three kinds of records the package was built with.
  const std::string& block = setupFile_.One(5189).content;
  EXPECT_NE(block.find("Software\\Demo"), std::string::npos);
  EXPECT_NE(block.find("#AppData#\\Demo"), std::string::npos);
}

// Appending: the earlier log stays, the new one starts where its terminator was, and the file
// ends in one complete terminator.
TEST_F(UninstallLogTest, AppendsBehindACompletedLog) {
  json manifest = {{"languages", json::array({json{{"name", "English"},
                                                   {"flags", {"appendToUninstaller", "folderEditable"}},
                                                   {"uninstallData", nullptr}}})},
                   {"files", json::array({File("second.txt"), json{{"path", "uninstall.exe"}, {"uninstaller", true}},
                                          File("Data\\more.dat")})}};
  Load(manifest);
  EXPECT_TRUE(g_package.languages[0].flags & language_flag::kAppendUninstaller);
  // An uninstaller from an earlier installation, with a complete log of its own.
  Bytes earlierImage = "MZ an older uninstaller";
  Bytes earlier = NewUninstaller(earlierImage, "older texts");
  earlier = earlier.substr(0, earlier.size() - 8) + FilesRecord({{".", "first.txt", 0}}) +
            Record(4666, Bytes("\x02\0\0\0\0\0\0\0\0\0\0\0", 12)) + RecordHeader(0x7F7F, 2, 0);
  PlaceUninstaller(earlier);
  EXPECT_TRUE(EndsInCompletedLog(kUninstaller));
  SetResults({25, 0, 23});

  WriteUninstallLog();

  Bytes expected = earlier.substr(0, earlier.size() - 8) +
                   FilesRecord({{".", "second.txt", 0}, {".\\Data", "more.dat", 0}}) + RecordHeader(0x7F7F, 2, 0);
  EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(expected));
  EXPECT_TRUE(EndsInCompletedLog(kUninstaller));

  // A second installation over the same file appends once more.
  WriteUninstallLog();
  expected = expected.substr(0, expected.size() - 8) +
             FilesRecord({{".", "second.txt", 0}, {".\\Data", "more.dat", 0}}) + RecordHeader(0x7F7F, 2, 0);
  EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(expected));
}

// A language without an uninstall data block: the terminator follows the file records; the
// list of the active language (not language 0) is the one logged.
TEST_F(UninstallLogTest, NoDataBlockAndTheActiveLanguagesList) {
  json manifest = {
      {"uninstallData", {{"options", {2, 0, 0}}}},
      {"languages",
       json::array({json{{"name", "English"}},
                    json{{"name", "Deutsch"},
                         {"uninstallData", nullptr},
                         {"files", json::array({File("liesmich.txt"),
                                                json{{"path", "uninstall.exe"}, {"uninstaller", true}}})}}})},
      {"files", json::array({File("readme.txt"), json{{"path", "uninstall.exe"}, {"uninstaller", true}}})}};
  Load(manifest);
  ASSERT_EQ(setupFile_.All(5189).size(), 1u);
  g_run.activeLanguage = 1;
  SetResults({25, 0});
  Bytes before = NewUninstaller(Image());
  PlaceUninstaller(before);

  WriteUninstallLog();

  Bytes expected = before.substr(0, before.size() - 8) + FilesRecord({{".", "liesmich.txt", 0}}) + RecordHeader(0x7F7F, 2, 0);
  EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(expected));
}

// Files that do not end in a terminator are not extended: nothing is written into them, and a
// missing file is not created.
TEST_F(UninstallLogTest, DamagedOrMissingUninstallerIsLeftAlone) {
  json manifest = {{"languages", json::array({json{{"name", "English"}}})},
                   {"uninstallData", {{"options", {2, 0, 0}}}},
                   {"files", json::array({File("readme.txt"), json{{"path", "uninstall.exe"}, {"uninstaller", true}}})}};
  Load(manifest);
  SetResults({25, 0});
  Bytes good = NewUninstaller(Image());
  struct {
    const char* what;
    Bytes content;
  } cases[] = {
      {"empty file", ""},
      {"shorter than a record header", Bytes("\x7F\x7F\0\0", 4)},
      {"exactly a terminator", RecordHeader(0x7F7F, 0, 0)},  // nothing before it, but it is one
      {"cut short", good.substr(0, good.size() - 3)},
      {"terminator with a length", good.substr(0, good.size() - 8) + RecordHeader(0x7F7F, 0, 5)},
      {"another record at the end", good.substr(0, good.size() - 8) + RecordHeader(4661, 0, 0)},
      {"image only", Image()},
  };
  for (const auto& c : cases) {
    PlaceUninstaller(c.content);
    WriteUninstallLog();
    if (c.content == RecordHeader(0x7F7F, 0, 0)) {
      // Eight bytes that end in a terminator are a log the installer can extend.
      EXPECT_EQ(testing::PrintToString(Read()),
                testing::PrintToString(FilesRecord({{".", "readme.txt", 0}}) + setupFile_.One(5189).content +
                                       RecordHeader(0x7F7F, 2, 0)));
      continue;
    }
    EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(c.content)) << c.what;
  }
  // The path names nothing (or something that cannot be opened): nothing is created.
  CopyText(g_text.uninstallerPath, "C:\\Program Files\\Demo\\gone.exe", sizeof g_text.uninstallerPath);
  WriteUninstallLog();
  EXPECT_THROW(Read("C:\\Program Files\\Demo\\gone.exe"), std::exception);
}

// The uninstall data block is copied only when it is a sequence of whole records without a
// terminator: anything else would end or break the uninstaller's log.
TEST(UninstallLogBlock, WellFormed) {
  Bytes options = Record(4666, Bytes(12, '\0'));
  Bytes folders = Record(4665, Bytes("#AppData#\\Demo\0\0", 16));
  struct {
    const char* what;
    Bytes block;
    bool expected;
  } cases[] = {
      {"empty", "", true},
      {"one record", options, true},
      {"three records", options + folders + Record(4663, Bytes(4, '\0')), true},
      {"an empty record", RecordHeader(4666, 0, 0), true},
      {"cut in a header", options + Bytes("\x39\x12\0", 3), false},
      {"cut in a payload", options.substr(0, options.size() - 1), false},
      {"length past the end", RecordHeader(4665, 0, 0xFFFFFFF8u) + Bytes(8, 'x'), false},
      {"a terminator inside", options + RecordHeader(0x7F7F, 2, 0) + folders, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsWellFormedLogBlock(reinterpret_cast<const uint8_t*>(c.block.data()),
                                   static_cast<uint32_t>(c.block.size())),
              c.expected)
        << c.what;
}

// A damaged data block in the package is left out; the log still ends in its terminator.
TEST_F(UninstallLogTest, DamagedDataBlockIsLeftOut) {
  json manifest = {{"languages", json::array({json{{"name", "English"}}})},
                   {"uninstallData", {{"options", {2, 0, 0}}}},
                   {"files", json::array({File("readme.txt"), json{{"path", "uninstall.exe"}, {"uninstaller", true}}})}};
  Load(manifest);
  SetResults({25, 0});
  Block& block = g_package.uninstallData[0];
  ASSERT_GT(block.size, 8u);
  block.data[4] = 0x40;  // the first record's length now runs past the block
  Bytes before = NewUninstaller(Image());
  PlaceUninstaller(before);
  WriteUninstallLog();
  EXPECT_EQ(testing::PrintToString(Read()),
            testing::PrintToString(before.substr(0, before.size() - 8) + FilesRecord({{".", "readme.txt", 0}}) +
                                   RecordHeader(0x7F7F, 2, 0)));
}

// The destination path in the shared buffer against the uninstaller folder: case, the
// boundary of the folder name, and paths without a folder.
TEST(UninstallLogRecord, FolderRelativeToTheUninstaller) {
  TestMachine m("10");
  struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\App\\a.txt", ".", "a.txt"},
      {"c:\\app\\A.TXT", ".", "A.TXT"},
      {"C:\\App\\x\\y\\b.txt", ".\\x\\y", "b.txt"},
      {"C:\\Apple\\c.txt", "C:\\Apple", "c.txt"},
      {"C:\\d.txt", "C:", "d.txt"},
      {"C:\\App\\Folder\\", ".\\Folder", ""},
      {"plain.txt", "", "plain.txt"},
  };
  for (const auto& c : cases) {
    CopyText(g_text.uninstallerFolder, "C:\\App\\", sizeof g_text.uninstallerFolder);
    CopyText(g_text.sharedPath, c.path, sizeof g_text.sharedPath);
    plat::FileHandle file = CreateAlways("C:\\record.bin");
    ASSERT_NE(file, plat::InvalidFile());
    EXPECT_EQ(AppendFileRecord(file, 0x5), 0);
    CloseFile(file);
    EXPECT_EQ(testing::PrintToString(m.ReadFile("C:\\record.bin")),
              testing::PrintToString(CountedText(c.folder) + CountedText(c.name) + "\x05"))
        << c.path;
  }
  // A path as long as the shared buffer allows is written whole.
  std::string longPath = "C:\\App\\" + std::string(300, 'd') + "\\" + std::string(200, 'n');
  ASSERT_LT(longPath.size(), sizeof g_text.sharedPath);
  CopyText(g_text.sharedPath, longPath.c_str(), sizeof g_text.sharedPath);
  plat::FileHandle file = CreateAlways("C:\\record.bin");
  EXPECT_EQ(AppendFileRecord(file, 0), 0);
  CloseFile(file);
  EXPECT_EQ(m.ReadFile("C:\\record.bin"), CountedText(".\\" + std::string(300, 'd')) + CountedText(std::string(200, 'n')) + '\0');
}


// The post-install step and cancelling, over a list with a file placed after the loop (a COM
// server kept under its temporary name) and a file waiting for the restart.
class PostInstallTest : public UninstallLogTest {
 protected:
  static constexpr const char* kServer = "C:\\Program Files\\Demo\\com.dll";
  static constexpr const char* kServerTemporary = "C:\\Program Files\\Demo\\com.dll.$$A";
  static constexpr const char* kBusy = "C:\\Program Files\\Demo\\busy.txt";
  static constexpr const char* kBusyTemporary = "C:\\Program Files\\Demo\\busy.txt.$$A";

  void SetUp() override {
    json manifest = {{"languages", json::array({json{{"name", "English"}}})},
                     {"uninstallData", {{"options", {2, 0, 0}}}},
                     {"files", json::array({File("readme.txt"), json{{"path", "uninstall.exe"}, {"uninstaller", true}},
                                            File("com.dll", {{"flags", {"selfRegister"}}}), File("busy.txt")})}};
    Load(manifest);
    SetResults({25, 0, 502, 500});
    uninstaller_ = NewUninstaller(Image());
    PlaceUninstaller(uninstaller_);
    machine_->WriteFile(kServerTemporary, "new server");
    ASSERT_TRUE(KeepFile(EntryAt(2), kServerTemporary));
    ResetWizard();
    g_install.installing = true;
    g_wizard.pagePosition = FinishPosition() - 1;  // the progress page
    g_run.pageResult = kPageResultNone;
  }

  uint8_t* EntryAt(size_t index) {
    FileListWalk walk;
    BeginActiveFileList(&walk);
    FileEntry e;
    for (size_t i = 0; NextEntry(&walk, &e); ++i)
      if (i == index) return e.raw;
    ADD_FAILURE() << "no entry " << index;
    return nullptr;
  }

  int32_t FinishPosition() const {
    const uint8_t* order = g_package.languages[0].pageOrder;
    for (int32_t i = 0; i < 16; ++i)
      if (order[i] == kPageFinish) return i;
    return -1;
  }

  bool Exists(const char* path) { return FileExists(path); }

  // The uninstaller with the log of the given files, the data block and a complete terminator.
  Bytes WithLog(const std::vector<Logged>& files) {
    return uninstaller_.substr(0, uninstaller_.size() - 8) + FilesRecord(files) + setupFile_.One(5189).content +
           RecordHeader(0x7F7F, 2, 0);
  }

  Bytes uninstaller_;
};

TEST_F(PostInstallTest, FinishPlacesKeptFilesWritesTheLogAndGoesToTheFinishPage) {
  CopyText(g_text.installFolder, "C:\\Program Files\\Demo\\", sizeof g_text.installFolder);
  EXPECT_TRUE(FinishInstallation());
  EXPECT_EQ(g_run.installStatus, 0);
  // The kept file is in place and, now installed, listed.
  EXPECT_EQ(machine_->ReadFile(kServer), "new server");
  EXPECT_FALSE(Exists(kServerTemporary));
  EXPECT_EQ(KeptFileOf(EntryAt(2)), nullptr);
  EXPECT_EQ(testing::PrintToString(Read()),
            testing::PrintToString(WithLog({{".", "readme.txt", 0}, {".", "com.dll", 4}, {".", "busy.txt", 0}})));
  EXPECT_FALSE(g_install.installing);
  // The folder had its trailing backslash taken off only while the lists were written.
  EXPECT_STREQ(g_text.installFolder, "C:\\Program Files\\Demo\\");
}

TEST_F(PostInstallTest, FinishAfterAFailureOrWithoutInstallingOrInPreview) {
  struct {
    const char* what;
    int32_t status;
    bool installing, preview;
    bool logWritten, toFinishPage;
  } cases[] = {
      {"stopped with a status", 22, true, false, false, true},
      {"the installation never started", 0, false, false, true, true},
      {"installed", 0, true, false, true, true},
      {"preview", 0, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    g_run.installStatus = c.status;
    g_install.installing = c.installing;
    g_run.previewMode = c.preview;
    EXPECT_EQ(FinishInstallation(), c.toFinishPage);
    bool placed = c.status == 0 && c.installing;
    EXPECT_EQ(Exists(kServerTemporary), false);
    EXPECT_EQ(Exists(kServer), placed);
    std::vector<Logged> files = {{".", "readme.txt", 0}};
    if (placed) files.push_back({".", "com.dll", 4});
    files.push_back({".", "busy.txt", 0});
    EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(c.logWritten ? WithLog(files) : uninstaller_));
    // The wizard moves on by itself: the installation never sends it anywhere.
    EXPECT_EQ(g_run.pageResult, kPageResultNone);
    EXPECT_FALSE(g_install.installing);
    g_run.previewMode = false;
    g_run.installStatus = 0;
    ResetInstallState();
  }
}

TEST_F(PostInstallTest, AbortDeletesKeptFilesAndWritesNothing) {
  // A temporary file kept for the restart to move into place, beside the one kept for later.
  machine_->WriteFile(kBusyTemporary, "moved at the restart");
  ASSERT_TRUE(KeepFile(EntryAt(3), kBusyTemporary));
  ASSERT_TRUE(OpenDataStream());
  AbortInstallation();
  EXPECT_EQ(g_stream.volume, plat::InvalidFile());
  EXPECT_FALSE(Exists(kServerTemporary));
  EXPECT_EQ(KeptFileOf(EntryAt(2)), nullptr);
  // The file the restart moves into place is not the installation's to take back.
  EXPECT_TRUE(Exists(kBusyTemporary));
  EXPECT_STREQ(KeptFileOf(EntryAt(3)), kBusyTemporary);
  EXPECT_EQ(testing::PrintToString(Read()), testing::PrintToString(uninstaller_));
  EXPECT_FALSE(Exists(kServer));
  EXPECT_FALSE(g_install.installing);
  EXPECT_EQ(g_run.pageResult, kPageResultNone);
}

}  // namespace
