// Where file entries go, and when their destination counts as in use.
#include <gtest/gtest.h>

#include "common/file_helpers.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "platform/files.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"

namespace {

// Builds a FileEntry of the given destination kind. strings[0] is the path relative to the
// destination and strings[9] is the folder that kind 8 uses, such as "#AppData#\\Demo Data".
// Strings 1 to 8 all point at one shared empty string.
FileEntry Entry(uint32_t kind, const char* relative, uint32_t flags = 0, const char* folder = nullptr) {
  static const char* const kEmpty = "";
  FileEntry e{};
  e.destination = kind;
  e.flags = flags;
  e.strings[0] = relative;
  for (int i = 1; i < 9; ++i) e.strings[i] = kEmpty;
  e.strings[9] = folder;
  return e;
}

// Resets the run state and points the simulated program path at the setup program before
// InitInstance, which takes the source folder from it. installFolder is written after
// InitInstance, so kinds 0, 4 and 11 resolve under "C:\\Program Files\\Demo".
void Start(const char* program = "D:\\Disk1\\setup.exe") {
  ResetRunState();
  sim::Current().programPath = program;
  InitInstance(nullptr);
  strcpy(g_text.installFolder, "C:\\Program Files\\Demo");
}

TEST(Destinations, EveryKind) {
  TestMachine m("10");
  Start();
  struct {
    FileEntry entry;
    const char* expected;
  } cases[] = {
      {Entry(0, "bin\\tool.exe"), "C:\\Program Files\\Demo\\bin\\tool.exe"},
      {Entry(1, "sys\\demo.ini"), "C:\\Windows\\demo.ini"},
      {Entry(2, "shared\\demo.dll"), "C:\\Windows\\system32\\demo.dll"},
      {Entry(3, "fonts\\demo.ttf"), "C:\\Windows\\Fonts\\demo.ttf"},
      {Entry(4, "bin\\tool.exe"), "C:\\Program Files\\Demo\\tool.exe"},
      {Entry(5, "links\\demo.url"), "C:\\Users\\User\\Desktop\\demo.url"},
      {Entry(6, "links\\demo.url"), "C:\\Users\\Public\\Desktop\\demo.url"},
      {Entry(7, "tmp\\unpack.exe"), "C:\\Users\\User\\AppData\\Local\\Temp\\unpack.exe"},
      {Entry(8, "data\\demo.dat", 0, "#AppData#\\Demo Data"), "C:\\Users\\User\\AppData\\Roaming\\Demo Data\\demo.dat"},
      {Entry(9, "Demo\\sample.txt"), "C:\\Users\\User\\Documents\\Demo\\sample.txt"},
      {Entry(10, "Demo\\settings.cfg"), "C:\\Users\\User\\AppData\\Roaming\\Demo\\settings.cfg"},
      {Entry(11, "odd\\kind.txt"), "C:\\Program Files\\Demo\\kind.txt"},
      {Entry(0, "readme.txt", entry_flag::kInSourceFolder), "D:\\Disk1\\readme.txt"},
  };
  // For each kind, GetDestinationPath returns false for a file that is not in use and leaves the
  // full path in g_text.sharedPath. Kind 4 keeps only the file name ("bin\\tool.exe" becomes
  // "Demo\\tool.exe"), and kind 11 gives the same result. kInSourceFolder joins "D:\\Disk1\\" from
  // the program path with the relative name.
  for (const auto& c : cases) {
    EXPECT_FALSE(GetDestinationPath(c.entry)) << c.expected;
    EXPECT_STREQ(g_text.sharedPath, c.expected);
  }
  // A setup program named without a folder: the source-folder entry is its name alone.
  strcpy(g_text.setupProgramPath, "setup.exe");
  GetDestinationPath(Entry(0, "readme.txt", entry_flag::kInSourceFolder));
  EXPECT_STREQ(g_text.sharedPath, "readme.txt");
  ExitInstance();
}

TEST(Destinations, FontsAndSharedFilesInUseAreLocked) {
  TestMachine m("xp", [](nlohmann::json& j) {
    // On the "xp" machine the Windows folder is "C:\\WINDOWS", so the in-use paths are written in
    // that case.
    j["in_use"] = {"C:\\WINDOWS\\Fonts\\busy.ttf", "C:\\WINDOWS\\system32\\busy.dll", "C:\\Program Files\\Demo\\busy.exe"};
  });
  for (const char* p : {"C:\\WINDOWS\\Fonts\\busy.ttf", "C:\\WINDOWS\\Fonts\\free.ttf", "C:\\WINDOWS\\system32\\busy.dll",
                        "C:\\Program Files\\Demo\\busy.exe"})
    m.WriteFile(p, "x");
  Start();
  // A true result means the destination is in use. Of the kinds tried here, only 3 (fonts) and 2
  // (system) are checked. A free file and a missing file both give false.
  EXPECT_TRUE(GetDestinationPath(Entry(3, "busy.ttf")));
  EXPECT_FALSE(GetDestinationPath(Entry(3, "free.ttf")));
  EXPECT_FALSE(GetDestinationPath(Entry(3, "absent.ttf")));
  EXPECT_TRUE(GetDestinationPath(Entry(2, "busy.dll")));
  // Other kinds are not tested at this point, even when the file is in use.
  EXPECT_FALSE(GetDestinationPath(Entry(0, "busy.exe")));
  ExitInstance();
}

TEST(Destinations, LockedAndReadOnlyFiles) {
  TestMachine m("10", [](nlohmann::json& j) { j["in_use"] = {"C:\\Data\\busy.dat", "C:\\Data\\busy-ro.dat"}; });
  for (const char* p : {"C:\\Data\\busy.dat", "C:\\Data\\free.dat", "C:\\Data\\ro.dat", "C:\\Data\\busy-ro.dat"})
    m.WriteFile(p, "x");
  // Read-only attributes are set so the test can check that IsFileLocked restores a file's
  // attributes after probing it.
  ASSERT_TRUE(plat::SetAttributes("C:\\Data\\ro.dat", plat::kAttributeReadOnly));
  ASSERT_TRUE(plat::SetAttributes("C:\\Data\\busy-ro.dat", plat::kAttributeReadOnly | plat::kAttributeHidden));
  Start();
  // In use gives true. A missing file gives false. A read-only file that is not in use also gives
  // false. Both files' attributes, hidden included, are as before the call.
  EXPECT_TRUE(IsFileLocked("C:\\Data\\busy.dat"));
  EXPECT_FALSE(IsFileLocked("C:\\Data\\free.dat"));
  EXPECT_FALSE(IsFileLocked("C:\\Data\\missing.dat"));
  EXPECT_FALSE(IsFileLocked("C:\\Data\\ro.dat")) << "read-only is not in use";
  EXPECT_EQ(plat::FileAttributes("C:\\Data\\ro.dat"), plat::kAttributeReadOnly) << "the attribute is put back";
  EXPECT_TRUE(IsFileLocked("C:\\Data\\busy-ro.dat"));
  EXPECT_EQ(plat::FileAttributes("C:\\Data\\busy-ro.dat"), plat::kAttributeReadOnly | plat::kAttributeHidden);
  // A file this installer holds open without sharing writes is in use too.
  plat::FileHandle held = OpenExisting("C:\\Data\\free.dat", kOpenWrite);
  EXPECT_TRUE(IsFileLocked("C:\\Data\\free.dat"));
  CloseFile(held);
  ExitInstance();
}

TEST(Destinations, FileChecksumOfAWholeFile) {
  TestMachine m("10");
  std::string content(40000, '\0');
  // Varied byte values, so a skipped byte or a wrong rotation changes the sum.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + (i >> 8));
  m.WriteFile("C:\\f.bin", content);
  m.WriteFile("C:\\empty.bin", "");
  uint32_t expected = 0;
  // The expected sum: each byte is added after rotating the 32-bit sum left by one. For example,
  // bytes 1 and 2 give rotl(0)+1 = 1, then rotl(1)+2 = 4.
  for (unsigned char c : content) expected = ((expected << 1) | (expected >> 31)) + c;
  plat::FileHandle f = OpenExisting("C:\\f.bin", kOpenRead);
  // The position is moved off the start to show that FileChecksum reads from byte 0 regardless.
  SetPosition(f, 1000);
  EXPECT_EQ(FileChecksum(f), expected) << "from the start, whatever the position";
  CloseFile(f);
  f = OpenExisting("C:\\empty.bin", kOpenRead);
  // An empty file adds no bytes, so the sum stays at its starting value, 0.
  EXPECT_EQ(FileChecksum(f), 0u);
  CloseFile(f);
}

}  // namespace
