// The checks before installing: the required file, the destination folder, free space and
// files in use, on packages written byte by byte.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/bytes.h"
#include "common/run_state.h"
#include "install/prechecks.h"
#include "install/prepare_installation.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"

namespace {

struct EntrySpec {
  std::string relative;
  uint32_t size;
  uint32_t kind;
  uint32_t flags;
};

Bytes EntryBytes(const EntrySpec& s) {
  Bytes e(46, '\0');
  SetU32(e, 8, 0xFE000 | s.flags);
  SetU32(e, 16, s.kind);
  SetU32(e, 24, s.size);
  e += s.relative + '\0' + std::string(8, '\0');
  SetU32(e, 0, static_cast<uint32_t>(e.size()));
  return e;
}

// Loads a package with the required path, the language flags and the entries given.
void LoadWith(TestMachine& m, const std::string& requiredPath, uint32_t languageFlags, const std::vector<EntrySpec>& entries) {
  Bytes header = EmptySetupHeader();
  if (!requiredPath.empty()) {
    SetU32(header, 108, static_cast<uint32_t>(header.size()));
    header += requiredPath + '\0';
  }
  LanguageSpec s;
  std::vector<std::string> messages(36);
  messages[6] = "The folder does not exist. Create it?";
  s.groups.resize(8);
  s.groups[7] = messages;
  Bytes language = LanguageBlockContent(s);
  SetU32(language, 0, languageFlags);
  Bytes list;
  PutU32(list, static_cast<uint32_t>(entries.size()));
  for (const EntrySpec& e : entries) list += EntryBytes(e);
  m.WriteFile("C:\\setup.exe", StubAndSignature() + Record(5173, header) + Record(5182, language) + Record(5178, list) +
                                   DataSection(""));
  ResetInstallerState();
  ResetPrechecks();
  sim::Current().programPath = "C:\\setup.exe";
  InitInstance(nullptr);
  strcpy(g_text.setupProgramPath, "C:\\setup.exe");
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
}

// Drive C reports that much free (on a disk of at least 64 GB that holds it).
void Drive(nlohmann::json& j, int64_t freeBytes) {
  j["drives"][0]["free"] = freeBytes;
  j["drives"][0]["capacity"] = std::max<int64_t>(freeBytes, 64ll << 30);
}

TEST(Prechecks, RequiredFile) {
  TestMachine m("xp");
  m.WriteFile("C:\\WINDOWS\\present.ini", "");
  struct {
    const char* required;
    bool expected;
  } cases[] = {{"", true},
               {"#Windows#\\present.ini", true},
               {"#Windows#\\absent.ini", false},
               {":!:#Windows#\\present.ini", false},
               {":!:#Windows#\\absent.ini", true},
               {"#WINDOWS#\\pres*.ini", true}};
  for (const auto& c : cases) {
    LoadWith(m, c.required, 0, {});
    EXPECT_EQ(CheckRequiredFile(), c.expected) << c.required;
  }
  LoadWith(m, "#Windows#\\absent.ini", 0, {});
  g_prechecks.requiredFilePassed = true;
  EXPECT_TRUE(CheckRequiredFile()) << "a check passed once is not made again";
  FreePackage();
}

TEST(Prechecks, ValidateDestination) {
  TestMachine m("10");
  m.WriteFile("C:\\Existing\\x", "");
  m.WriteFile("C:\\AFile", "");
  LoadWith(m, "", 0, {});
  struct {
    const char* folder;
    std::vector<std::string> answers;
    bool preview;
    int32_t result;
    const char* after;
  } cases[] = {
      {"", {}, false, 5, ""},
      {"C:\\Existing\\", {}, false, 0, "C:\\Existing\\"},
      {"C:\\existing", {}, false, 0, "C:\\existing\\"},
      {"Apps\\Demo", {"answer yes"}, false, 0, "C:\\Apps\\Demo\\"},
      {"C:\\New\\Deep\\Folder", {"answer no"}, false, -1, "C:\\New\\Deep\\Folder"},
      {"C:\\Preview\\Only", {"answer yes"}, true, 0, "C:\\Preview\\Only\\"},
      {"Q:\\No Drive", {"answer yes"}, false, 5, "Q:\\No Drive"},
      {"C:\\AFile\\Below", {"answer yes"}, false, 5, "C:\\AFile\\Below"},
  };
  for (const auto& c : cases) {
    plat::SetCurrentFolder("C:\\");
    sim::SetUserActions(c.answers);
    strcpy(g_text.installFolder, c.folder);
    g_run.previewMode = c.preview;
    EXPECT_EQ(ValidateDestination(), c.result) << c.folder;
    EXPECT_STREQ(g_text.installFolder, c.after) << c.folder;
  }
  EXPECT_NE(plat::FileAttributes("C:\\Apps\\Demo"), plat::kInvalidAttributes) << "created after Yes";
  EXPECT_EQ(plat::FileAttributes("C:\\New"), plat::kInvalidAttributes) << "nothing created after No";
  EXPECT_EQ(plat::FileAttributes("C:\\Preview"), plat::kInvalidAttributes) << "nothing created in preview mode";
  FreePackage();
}

TEST(Prechecks, CreateFolderPath) {
  TestMachine m("10");
  m.WriteFile("C:\\Blocker", "");
  EXPECT_EQ(CreateFolderPath("C:\\One\\Two\\Three\\file.txt"), 0);
  EXPECT_NE(plat::FileAttributes("C:\\One\\Two\\Three"), plat::kInvalidAttributes);
  EXPECT_EQ(plat::FileAttributes("C:\\One\\Two\\Three\\file.txt"), plat::kInvalidAttributes) << "the file name is not a folder";
  EXPECT_EQ(CreateFolderPath("C:\\Blocker\\Below\\"), 1);
  // A file right below a root needs no folder; a bare name is the one folder to create.
  EXPECT_EQ(CreateFolderPath("C:\\file.txt"), 0);
  EXPECT_EQ(plat::FileAttributes("C:\\file.txt"), plat::kInvalidAttributes);
  plat::SetCurrentFolder("C:\\One");
  EXPECT_EQ(CreateFolderPath("Single"), 0);
  EXPECT_NE(plat::FileAttributes("C:\\One\\Single"), plat::kInvalidAttributes);
}

TEST(Prechecks, FreeSpace) {
  {
    TestMachine m("10", [](nlohmann::json& j) { Drive(j, 10ll << 20); });
    uint32_t cluster = 0;
    EXPECT_EQ(GetFreeDiskSpace("C:\\Program Files\\Demo", &cluster), 10240u);
    EXPECT_EQ(cluster, 4u);
    EXPECT_EQ(GetFreeDiskSpace("", &cluster), kFreeSpaceUnknown);
    EXPECT_EQ(GetFreeDiskSpace("Q:\\x", nullptr), kFreeSpaceUnknown);
  }
  {
    TestMachine m("10", [](nlohmann::json& j) { Drive(j, 5ll << 40); });
    EXPECT_EQ(GetFreeDiskSpace("C:\\", nullptr), kFreeSpaceHuge);
  }
  {
    // The first Windows 95 lacks the newer call; the old one reports at most 2 GB.
    TestMachine m("95", [](nlohmann::json& j) {
      Drive(j, 8ll << 30);
      j["missing_functions"] = {"GetDiskFreeSpaceExA"};
    });
    EXPECT_EQ(GetFreeDiskSpace("C:\\", nullptr), (2u << 20) - 4u);
  }
}

TEST(Prechecks, DiskSpaceAndFilesInUse) {
  TestMachine m("10", [](nlohmann::json& j) {
    Drive(j, 10ll << 20);
    j["in_use"] = {"C:\\Apps\\Demo\\busy.dll"};
  });
  m.WriteFile("C:\\Apps\\Demo\\big.dat", std::string(8 << 20, 'x'));
  m.WriteFile("C:\\Apps\\Demo\\busy.dll", "x");
  m.WriteFile("C:\\Apps\\Demo\\ro.txt", "x");
  m.WriteFile("C:\\Windows\\Fonts\\old.ttf", "x");
  ASSERT_TRUE(plat::SetAttributes("C:\\Apps\\Demo\\ro.txt", plat::kAttributeReadOnly));
  ASSERT_TRUE(plat::SetAttributes("C:\\Windows\\Fonts\\old.ttf", plat::kAttributeReadOnly));

  // A new file of 10 MB after rounding against 10 MB free is too little (greater or equal).
  LoadWith(m, "", 0, {{"a.dat", (10 << 20) - 100, 0, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), kSpaceTooLittle);
  LoadWith(m, "", 0, {{"a.dat", (10 << 20) - 4096, 0, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), 0u);

  // Replacing a larger file needs nothing more, but still counts as the largest: 6 MB largest
  // and 5 MB for a new file reach the 10 MB free.
  LoadWith(m, "", 0, {{"big.dat", 6 << 20, 0, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), 0u);
  LoadWith(m, "", 0, {{"big.dat", 6 << 20, 0, 0}, {"new.dat", 5 << 20, 0, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), kSpaceTooLittle);

  // A file that must not be in use, a read-only file and a read-only font.
  LoadWith(m, "", 0, {{"busy.dll", 1, 0, entry_flag::kCheckInUse}, {"ro.txt", 1, 0, 0}, {"old.ttf", 1, 3, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), kSpaceFileInUse);
  EXPECT_STREQ(g_text.statusSubject, "C:\\Apps\\Demo\\busy.dll");
  EXPECT_TRUE(g_prechecks.readOnlyWarning);

  LoadWith(m, "", 0, {{"old.ttf", 1, 3, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  CheckDiskSpace();
  EXPECT_FALSE(g_prechecks.readOnlyWarning) << "a read-only font raises no warning";
  // The preparation (after any earlier installation was removed) marks a font that is already
  // there: the uninstaller leaves it.
  ASSERT_TRUE(PrepareInstallation());
  CloseDataStream();
  FileListWalk walk;
  BeginFileList(g_package.fileLists[0], &walk);
  FileEntry e;
  ASSERT_TRUE(NextEntry(&walk, &e));
  EXPECT_TRUE(e.flags & entry_flag::kKeepOnUninstall) << "an existing font stays when uninstalling";

  // The quick check counts sizes without looking at the disk.
  LoadWith(m, "", language_flag::kQuickSpaceCheck, {{"big.dat", 6 << 20, 0, 0}});
  strcpy(g_text.installFolder, "C:\\Apps\\Demo\\");
  EXPECT_EQ(CheckDiskSpace(), kSpaceTooLittle);
  FreePackage();
}

TEST(Prechecks, UnknownFreeSpaceSkipsTheTest) {
  TestMachine m("10");
  LoadWith(m, "", 0, {{"a.dat", 100u << 20, 0, 0}});
  strcpy(g_text.installFolder, "Q:\\Nowhere\\");
  EXPECT_EQ(CheckDiskSpace(), 0u);
  FreePackage();
}

}  // namespace
