// The file helpers on the simulated machine: Windows' answers, paths without regard to case.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_helpers.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/paths.h"
#include "startup/installer_session.h"
#include "scenario/sim_machine.h"

namespace {

TEST(SimFiles, NamesMatchWithoutRegardToCaseAndKeepTheirCase) {
  TestMachine m;
  plat::FileHandle f = CreateAlways("C:\\No Folder\\MixedCase.TXT");
  ASSERT_EQ(f, plat::InvalidFile()) << "a missing folder on the way is an error";
  EXPECT_EQ(plat::LastError(), plat::kErrorPathNotFound);
  // ".." is applied to the text of the path, as Windows does, before any folder is looked up.
  f = CreateAlways("C:\\No Folder\\..\\MixedCase.TXT");
  ASSERT_NE(f, plat::InvalidFile());
  CloseFile(f);
  EXPECT_TRUE(FileExists("C:\\MIXEDCASE.txt"));

  m.WriteFile("C:\\Data\\Readme.Txt", "hello");
  f = OpenExisting("c:/DATA/./sub/../README.TXT", kOpenRead);
  ASSERT_NE(f, plat::InvalidFile());
  char buf[5];
  EXPECT_EQ(ReadExact(f, buf, 5), 0);
  EXPECT_EQ(std::string(buf, 5), "hello");
  CloseFile(f);

  // Writing through another spelling replaces the file and keeps the name it was created with.
  f = CreateAlways("C:\\data\\readme.txt. ");
  ASSERT_NE(f, plat::InvalidFile());
  EXPECT_EQ(plat::LastError(), plat::kErrorAlreadyExists);
  EXPECT_EQ(WriteExact(f, "new", 3), 0);
  CloseFile(f);
  sim::HostPath p;
  ASSERT_EQ(sim::ResolvePath("C:\\DATA\\README.TXT", &p), 0u);
  EXPECT_EQ(p.windows, "C:\\Data\\Readme.Txt");
  EXPECT_EQ(std::filesystem::path(p.host).filename(), "Readme.Txt");
  EXPECT_EQ(m.ReadFile("C:\\Data\\Readme.Txt"), "new");
}

TEST(SimFiles, ErrorsAreWindowsErrors) {
  TestMachine m;
  struct {
    const char* path;
    uint32_t error;
  } cases[] = {
      {"C:\\missing.txt", plat::kErrorFileNotFound},
      {"C:\\no\\such\\file.txt", plat::kErrorPathNotFound},
      {"Q:\\file.txt", plat::kErrorPathNotFound},
      {"C:\\bad|name.txt", plat::kErrorInvalidName},
      {"C:\\what?.txt", plat::kErrorInvalidName},
      {"\\\\server\\share\\file.txt", plat::kErrorBadNetPath},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenExisting(c.path, kOpenRead), plat::InvalidFile()) << c.path;
    EXPECT_EQ(plat::LastError(), c.error) << c.path;
  }
  m.WriteFile("C:\\folder\\x", "");
  EXPECT_EQ(OpenExisting("C:\\folder", kOpenRead), plat::InvalidFile());
  EXPECT_EQ(plat::LastError(), plat::kErrorAccessDenied);
}

TEST(SimFiles, ReadAndWriteResultCodes) {
  TestMachine m;
  m.WriteFile("C:\\ten.bin", "0123456789");
  plat::FileHandle f = OpenExisting("C:\\ten.bin", kOpenRead);
  ASSERT_NE(f, plat::InvalidFile());
  char buf[16];
  EXPECT_EQ(ReadExact(f, buf, 4), 0);
  EXPECT_EQ(FileSizeOf(f), 10u);
  EXPECT_EQ(TellPosition(f), 4u) << "the size leaves the position where it was";
  EXPECT_EQ(ReadExact(f, buf, 7), 1) << "a short read fails";
  EXPECT_EQ(SetPosition(f, 8), 8u);
  EXPECT_EQ(MovePosition(f, -3), 5u);
  EXPECT_EQ(SetPositionFromEnd(f, -1), 9u);
  EXPECT_EQ(MovePosition(f, -20), plat::kInvalidPosition);
  EXPECT_EQ(plat::LastError(), plat::kErrorNegativeSeek);
  EXPECT_EQ(WriteExact(f, "x", 1), 2) << "a read handle cannot write";
  CloseFile(f);
}

// A write past the end fills the gap with zeros; on a drive that fills up the zeros use up room,
// and a gap that does not fit fails the write with nothing written.
TEST(SimFiles, WritesPastTheEndFillTheGapWithZeros) {
  TestMachine m("10", [](nlohmann::json& j) {
    for (auto& d : j["drives"])
      if (d["letter"] == "C") d["fills_after"] = 100;
  });
  m.WriteFile("C:\\gap.bin", "ab");
  plat::FileHandle f = OpenExisting("C:\\gap.bin", kOpenReadWrite);
  ASSERT_NE(f, plat::InvalidFile());
  EXPECT_EQ(SetPosition(f, 6), 6u);
  EXPECT_EQ(WriteExact(f, "XY", 2), 0);
  EXPECT_EQ(FileSizeOf(f), 8u);
  EXPECT_EQ(SetPosition(f, 200), 200u);
  EXPECT_EQ(WriteExact(f, "Z", 1), 2) << "a gap of 192 bytes does not fit in the 94 left";
  EXPECT_EQ(plat::LastError(), plat::kErrorDiskFull);
  EXPECT_EQ(SetPosition(f, 50), 50u);
  EXPECT_EQ(WriteExact(f, "W", 1), 0) << "a gap of 42 bytes and one more fit";
  CloseFile(f);
  EXPECT_EQ(m.ReadFile("C:\\gap.bin"), std::string("ab\0\0\0\0XY", 8) + std::string(42, '\0') + "W");

  // A new file is created only where none exists.
  EXPECT_EQ(CreateNew("C:\\gap.bin"), plat::InvalidFile());
  EXPECT_EQ(plat::LastError(), plat::kErrorFileExists);
  plat::FileHandle fresh = CreateNew("C:\\fresh.bin");
  ASSERT_NE(fresh, plat::InvalidFile()) << plat::LastError();
  char byte = 0;
  EXPECT_EQ(WriteExact(fresh, "q", 1), 0);
  EXPECT_EQ(SetPosition(fresh, 0), 0u);
  EXPECT_EQ(ReadExact(fresh, &byte, 1), 0) << "opened for reading too";
  EXPECT_EQ(byte, 'q');
  CloseFile(fresh);
}

TEST(SimFiles, SharingFollowsTheOpenModes) {
  TestMachine m;
  m.WriteFile("C:\\shared.dat", "abc");
  plat::FileHandle reader = OpenExisting("C:\\shared.dat", kOpenRead);
  ASSERT_NE(reader, plat::InvalidFile());
  plat::FileHandle second = OpenExisting("C:\\SHARED.DAT", kOpenRead);
  EXPECT_NE(second, plat::InvalidFile()) << "readers share reading";
  CloseFile(second);
  EXPECT_EQ(OpenExisting("C:\\shared.dat", kOpenWrite), plat::InvalidFile());
  EXPECT_EQ(plat::LastError(), plat::kErrorSharingViolation);
  EXPECT_EQ(CreateAlways("C:\\shared.dat"), plat::InvalidFile());
  CloseFile(reader);
  plat::FileHandle writer = OpenExisting("C:\\shared.dat", kOpenWrite);
  ASSERT_NE(writer, plat::InvalidFile());
  EXPECT_EQ(OpenExisting("C:\\shared.dat", kOpenRead), plat::InvalidFile()) << "a write open shares nothing";
  CloseFile(writer);
}

// A run ended by unwinding (the default user gave up) gives back, as the end of a process does,
// the files it held open, which other opens may share again, and its memory blocks (a block left
// over would be a leak under the sanitizers).
TEST(SimFiles, TheEndOfTheProgramClosesItsFilesAndFreesItsBlocks) {
  TestMachine m;
  ResetInstallerState();  // the installer's state holds no block the end could take away
  m.WriteFile("C:\\held.dat", "abc");
  size_t before = sim::OpenFileCount();
  ASSERT_NE(OpenExisting("C:\\held.dat", kOpenWrite), plat::InvalidFile());
  ASSERT_NE(plat::MemAlloc(4096), nullptr);
  EXPECT_EQ(sim::OpenFileCount(), before + 1);
  EXPECT_EQ(OpenExisting("C:\\held.dat", kOpenRead), plat::InvalidFile());
  sim::EndProgram();
  EXPECT_EQ(sim::OpenFileCount(), 0u);
  plat::FileHandle again = OpenExisting("C:\\held.dat", kOpenWrite);
  EXPECT_NE(again, plat::InvalidFile()) << "the file is no longer held";
  CloseFile(again);
}

// Names in the ANSI code page are not UTF-8 on the host: their attributes and creation times are
// kept, stored, and read back by the next run on the machine, each name as its own.
TEST(SimFiles, AttributesAndTimesOfNamesInTheAnsiCodePage) {
  TestMachine m;
  const char* names[] = {"C:\\App\\R\xE9sum\xE9.txt", "C:\\App\\\x91quoted\x92.$$A", "C:\\App\\R\xC3\xA9sum\xC3\xA9.txt"};
  for (const char* name : names) m.WriteFile(name, "x");
  ASSERT_TRUE(plat::SetAttributes(names[0], plat::kAttributeReadOnly));
  ASSERT_TRUE(plat::SetAttributes(names[1], plat::kAttributeHidden));
  const uint64_t created = 133541136000000000ull;
  plat::FileHandle f = OpenExisting(names[1], kOpenWrite);
  ASSERT_NE(f, plat::InvalidFile());
  EXPECT_TRUE(plat::SetFileTimes(f, &created, nullptr, nullptr));
  CloseFile(f);

  std::string error;
  ASSERT_TRUE(sim::OpenMachine(m.folder(), &error)) << error;  // the next run reads them back
  EXPECT_EQ(plat::FileAttributes(names[0]), plat::kAttributeReadOnly);
  EXPECT_EQ(plat::FileAttributes(names[1]), plat::kAttributeHidden);
  EXPECT_EQ(plat::FileAttributes(names[2]), plat::kAttributeArchive) << "another name, whose bytes happen to be UTF-8";
  f = OpenExisting(names[1], kOpenRead);
  ASSERT_NE(f, plat::InvalidFile());
  uint64_t creation = 0;
  EXPECT_TRUE(plat::GetFileTimes(f, &creation, nullptr, nullptr));
  EXPECT_EQ(creation, created);
  CloseFile(f);
}

TEST(SimFiles, FileExistsMatchesLikeFindFirstFile) {
  TestMachine m;
  m.WriteFile("C:\\App\\Setup.exe", "");
  m.WriteFile("C:\\Empty\\.keep", "");
  struct {
    const char* pattern;
    bool found;
  } cases[] = {
      {"C:\\app\\setup.EXE", true}, {"C:\\App", true},       {"C:\\App\\*.exe", true},
      {"C:\\App\\s?tup.*", true},   {"C:\\App\\*.dll", false}, {"C:\\App\\", false},
      {"C:\\", false},              {"C:\\*", true},         {"C:\\Nope\\*", false},
      {"C:\\App\\*.*", true},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.pattern), c.found) << c.pattern;
}

TEST(SimFiles, HostFilesMapToTheirWindowsPath) {
  TestMachine m;
  m.WriteFile("C:\\Setup Files\\setup.exe", "MZ");
  std::string host = sim::Current().drives[0].folder + "/Setup Files/setup.exe";
  EXPECT_EQ(sim::WindowsPathOfHostFile(host), "C:\\Setup Files\\setup.exe");
  EXPECT_EQ(sim::WindowsPathOfHostFile("/etc/hostname"), "");
}

TEST(SimFiles, RenamesFollowWindowsRules) {
  TestMachine m("10", [](nlohmann::json& j) { j["in_use"] = nlohmann::json::array({"C:\\App\\busy.dll"}); });
  m.WriteFile("C:\\App\\new.$$A", "new");
  m.WriteFile("C:\\App\\there.txt", "there");
  m.WriteFile("C:\\App\\busy.dll", "busy");
  ASSERT_TRUE(plat::SetAttributes("C:\\App\\new.$$A", plat::kAttributeReadOnly | plat::kAttributeHidden));

  struct Case {
    const char* from;
    const char* to;
    uint32_t error;  // 0: the rename succeeds
  } cases[] = {
      {"C:\\App\\new.$$A", "C:\\App\\there.txt", plat::kErrorAlreadyExists},
      {"C:\\App\\missing", "C:\\App\\x", plat::kErrorFileNotFound},
      {"C:\\App\\new.$$A", "C:\\Nowhere\\x", plat::kErrorPathNotFound},
      {"C:\\App\\busy.dll", "C:\\App\\busy.old", plat::kErrorSharingViolation},
      {"C:\\App\\new.$$A", "C:\\App\\placed.dll", 0},
      {"C:\\App\\placed.dll", "C:\\App\\PLACED.DLL", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    bool moved = plat::MovePath(c.from, c.to);
    EXPECT_EQ(moved, c.error == 0);
    if (!moved) EXPECT_EQ(plat::LastError(), c.error);
  }
  EXPECT_EQ(m.ReadFile("C:\\App\\placed.dll"), "new");
  EXPECT_EQ(plat::FileAttributes("C:\\App\\placed.dll"), plat::kAttributeReadOnly | plat::kAttributeHidden)
      << "attributes go with the file";
  char found[plat::kMaxPath];
  ASSERT_TRUE(plat::FindFirstName("C:\\App\\placed.dll", found));
  EXPECT_STREQ(found, "PLACED.DLL") << "a rename that changes only the case keeps the new case";

  // A file the installer holds open without sharing deletion cannot be renamed.
  plat::FileHandle f = OpenExisting("C:\\App\\there.txt", kOpenRead);
  EXPECT_FALSE(plat::MovePath("C:\\App\\there.txt", "C:\\App\\else.txt"));
  EXPECT_EQ(plat::LastError(), plat::kErrorSharingViolation);
  CloseFile(f);
  EXPECT_TRUE(plat::MovePath("C:\\App\\there.txt", "C:\\App\\else.txt"));
}

// A file created with the rename access takes a free name through its handle, which keeps
// writing to it; a name that is there (a folder's too) is refused, as it is to a new file.
TEST(SimFiles, AnOpenFileIsRenamedThroughItsHandle) {
  TestMachine m("10");
  m.WriteFile("C:\\App\\there.txt", "there");
  m.WriteFile("C:\\App\\Folder\\inside.txt", "inside");
  EXPECT_EQ(plat::RenameAccess(), plat::kDeleteAccess);
  plat::FileHandle f = plat::FileOpen("C:\\App\\new.$$A", plat::kGenericWrite | plat::kDeleteAccess, 0, plat::kCreateNew);
  ASSERT_NE(f, plat::InvalidFile());
  EXPECT_EQ(WriteExact(f, "new", 3), 0);
  struct {
    const char* to;
    uint32_t error;
  } refused[] = {{"C:\\App\\THERE.TXT", plat::kErrorAlreadyExists},
                 {"C:\\App\\folder", plat::kErrorAlreadyExists},
                 {"C:\\Nowhere\\x.txt", plat::kErrorPathNotFound}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.to);
    EXPECT_FALSE(plat::RenameOpenFile(f, c.to));
    EXPECT_EQ(plat::LastError(), c.error);
  }
  EXPECT_EQ(m.ReadFile("C:\\App\\there.txt"), "there");
  ASSERT_TRUE(plat::RenameOpenFile(f, "C:\\App\\placed.txt"));
  EXPECT_EQ(WriteExact(f, "!", 1), 0) << "the handle still writes to the file";
  EXPECT_FALSE(plat::DeletePath("C:\\App\\placed.txt")) << "the handle shares nothing under its new name";
  EXPECT_EQ(plat::LastError(), plat::kErrorSharingViolation);
  CloseFile(f);
  EXPECT_EQ(m.ReadFile("C:\\App\\placed.txt"), "new!");
  EXPECT_EQ(plat::FileAttributes("C:\\App\\new.$$A"), plat::kInvalidAttributes);

  // Without the rename access the handle cannot rename; a new file is refused on any name there.
  f = plat::FileOpen("C:\\App\\other.$$A", plat::kGenericWrite, 0, plat::kCreateNew);
  EXPECT_FALSE(plat::RenameOpenFile(f, "C:\\App\\other.txt"));
  EXPECT_EQ(plat::LastError(), plat::kErrorAccessDenied);
  CloseFile(f);
  EXPECT_EQ(plat::FileOpen("C:\\App\\Folder", plat::kGenericWrite, 0, plat::kCreateNew), plat::InvalidFile());
  EXPECT_EQ(plat::LastError(), plat::kErrorFileExists);

  // Before Vista, or where the function is missing, there is no such rename.
  for (const char* preset : {"xp", "98"}) {
    TestMachine old(preset);
    SCOPED_TRACE(preset);
    EXPECT_EQ(plat::RenameAccess(), 0u);
    f = plat::FileOpen("C:\\new.$$A", plat::kGenericWrite, 0, plat::kCreateNew);
    EXPECT_FALSE(plat::RenameOpenFile(f, "C:\\new.txt"));
    EXPECT_EQ(plat::LastError(), plat::kErrorCallNotImplemented);
    CloseFile(f);
  }
  TestMachine lacking("10", [](nlohmann::json& j) {
    j["missing_functions"] = nlohmann::json::array({"SetFileInformationByHandle"});
  });
  EXPECT_EQ(plat::RenameAccess(), 0u);
}

// Names are looked up without regard to case through the names the machine keeps of each
// folder; whoever changes a folder, the next lookup sees the change.
bool Found(const char* path) { return plat::FileAttributes(path) != plat::kInvalidAttributes; }

TEST(SimFiles, LookupsSeeEveryChangeToAFolder) {
  TestMachine m;
  m.WriteFile("C:\\Data\\First.txt", "1");
  EXPECT_TRUE(Found("C:\\DATA\\first.TXT"));
  EXPECT_FALSE(Found("C:\\Data\\second.txt"));
  // Changed behind the machine's back, right after the lookups.
  m.WriteFile("C:\\Data\\Second.txt", "2");
  EXPECT_TRUE(Found("C:\\Data\\SECOND.txt"));
  std::filesystem::remove(std::filesystem::path(m.folder()) / "drives/c/Data/First.txt");
  EXPECT_FALSE(Found("C:\\Data\\FIRST.txt"));
  // Changed by the installer's own calls.
  ASSERT_TRUE(plat::MovePath("C:\\Data\\second.txt", "C:\\Data\\Third.txt"));
  EXPECT_FALSE(Found("C:\\Data\\SECOND.TXT"));
  EXPECT_TRUE(Found("C:\\Data\\third.TXT"));
  // A folder renamed and another made under the old name: the new folder's names count.
  std::filesystem::rename(std::filesystem::path(m.folder()) / "drives/c/Data",
                          std::filesystem::path(m.folder()) / "drives/c/Old");
  m.WriteFile("C:\\Data\\Fourth.txt", "4");
  EXPECT_FALSE(Found("C:\\Data\\THIRD.txt"));
  EXPECT_TRUE(Found("C:\\Data\\fourth.txt"));
  EXPECT_TRUE(Found("C:\\Old\\third.txt"));
  // Names that differ only in case, made outside the machine: the first in byte order is taken.
  m.WriteFile("C:\\Twins\\b.txt", "lower");
  m.WriteFile("C:\\Twins\\B.txt", "upper");
  EXPECT_EQ(m.ReadFile("C:\\Twins\\b.TXT"), "upper");
}

}  // namespace
