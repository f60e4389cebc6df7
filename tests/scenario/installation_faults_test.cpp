// Installations that meet a fault of the machine or of the package: a drive that fills up, a
// setup file or continuation volume that cannot be read, a file that cannot be created, damaged
// file data. Each stops with its install status and subject, the finish page says why, no
// temporary file is left, and nothing that is not on disk counts as installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "builder/package_reader.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/restart.h"
#include "scenario/noise.h"
#include "scenario/wizard_run.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kFailed[] = "The installation could not be completed:\n\n";
constexpr char kSetupPath[] = "C:\\Users\\User\\Downloads\\setup.exe";

json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

// The file list is stored, so that a test can change a file entry's fields in the setup file.
json Manifest(json files) {
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"files", files},
              {"pageOrder", {"welcome", "progress", "finish"}},
              {"compression", {{"fileList", "stored"}}}};
}

std::string InFolder(const std::string& name) { return std::string(kFolder) + "\\" + name; }

bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Every temporary file of an installation (a name ending in ".$$" and a letter) on drive C.
std::vector<std::string> TemporaryFiles(TestMachine& m) {
  std::vector<std::string> found;
  static const std::regex temporary(R"(.*\.\$\$[A-Z]$)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m.folder() + "/drives/c")) {
    std::string name = entry.path().filename().string();
    if (std::regex_match(name, temporary)) found.push_back(entry.path().string());
  }
  return found;
}

// A built package and what a case may change before it runs: the setup file's bytes, its
// continuation volumes (by file name beside the setup file), and machine.json.
struct Built {
  std::string bytes;
  std::vector<std::pair<std::string, std::string>> volumes;
  testpkg::SetupFile setup;
  std::vector<testpkg::FileEntry> entries;
  json machine = json::object();
  std::string preset = "10";
  // Files put on the machine before the run.
  std::function<void(TestMachine&)> prepare;

  const testpkg::FileEntry& Entry(const std::string& path) const {
    for (const auto& e : entries)
      if (e.strings[0] == path) return e;
    throw std::runtime_error("no entry " + path);
  }
  // Where an entry's data lies in the setup file (its data must be in the setup file itself).
  size_t DataAt(const std::string& path) const { return setup.dataStart + 4 + Entry(path).dataOffset; }
  // Where an entry's field (offset within the entry) lies in the setup file.
  size_t FieldAt(const std::string& path, size_t field) const {
    const testpkg::Record& list = setup.One(5178);
    size_t content = bytes.find(list.content, list.offset);
    if (content == std::string::npos) throw std::runtime_error("the file list is not stored");
    size_t at = content + 4;
    for (const auto& e : entries) {
      if (e.strings[0] == path) return at + field;
      at += e.length;
    }
    throw std::runtime_error("no entry " + path);
  }
  void SetU32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
};

json* g_machineEdit = nullptr;

class InstallationFaults : public WizardTest {
 protected:
  Built BuildPackage(const json& manifest, uint64_t volumeSize = 0) {
    Built b;
    builder::BuildOptions options;
    options.maxVolumeSize = volumeSize;
    std::string error = Build(manifest, options);
    EXPECT_EQ(error, "");
    b.setup = testpkg::ReadSetupFile(setup());
    b.bytes = b.setup.bytes;
    b.entries = testpkg::ParseFileList(b.setup.One(5178).content);
    for (unsigned n = 1;; ++n) {
      std::string volume = builder::VolumeName(setup(), n);
      if (!std::filesystem::exists(volume)) break;
      b.volumes.emplace_back(std::filesystem::path(volume).filename().string(), testpkg::ReadFile(volume));
    }
    return b;
  }

  // A Windows 10 machine with the case's fields in machine.json ("fills_after" goes to drive C),
  // the volumes beside the setup file, and the run.
  WizardRun RunOn(Built& b, const std::vector<std::string>& script = {}, const std::string& commandLine = "") {
    g_machineEdit = &b.machine;
    NewMachine(b.preset, [](json& m) {
      for (auto& [key, value] : g_machineEdit->items()) {
        if (key == "fills_after") m["drives"][0]["fills_after"] = value;
        else m[key] = value;
      }
    });
    if (b.prepare) b.prepare(machine());
    for (const auto& [name, content] : b.volumes) machine().WriteFile("C:\\Users\\User\\Downloads\\" + name, content);
    return RunSetup(b.bytes, script, commandLine);
  }
};

// Faults that stop the installation: the status is the exit code, the finish page gives the
// reason, the files before the fault stay, the faulty one and those after it are not there.
struct StopCase {
  const char* name;
  json manifest;
  uint64_t volumeSize;
  std::function<void(Built&)> fault;
  int status;
  std::string reason;  // the finish page's text after its frame
  std::vector<std::string> placed, absent;
};

TEST_F(InstallationFaults, EachFaultStopsWithItsStatusAndTheFinishPageSaysWhy) {
  const std::string a = Noise(1000, 1), big = Noise(200000, 2), c = Noise(500, 3);
  const json three = Manifest({File("a.bin", a), File("big.bin", big), File("c.bin", c)});
  const json huge = Manifest({File("a.bin", a), File("huge.bin", Noise(2500000, 8)), File("c.bin", c)});
  json withUninstaller = three;
  withUninstaller["files"].insert(withUninstaller["files"].begin() + 1,
                                  json{{"path", "uninstall.exe"}, {"uninstaller", true}});
  withUninstaller["uninstaller"] = {{"text", big}};
  json fromSource = three;
  fromSource["files"][1] = json{{"path", "extra.dat"}, {"flags", {"copyFromSource"}}, {"source", {{"text", big}}}};

  const std::vector<StopCase> cases = {
      {"the drive fills up in the middle of a file", three, 0,
       [](Built& b) { b.machine["fills_after"] = 50000; }, 19,
       "Cannot write to the following file:\nbig.bin", {"a.bin"}, {"big.bin", "c.bin"}},
      {"the drive fills up in the uninstaller's image", withUninstaller, 0,
       [](Built& b) { b.machine["fills_after"] = 50000; }, 20, "Disk full!", {"a.bin"},
       {"uninstall.exe", "big.bin"}},
      {"the drive fills up while a file is copied from the setup folder", fromSource, 0,
       [big](Built& b) {
         b.machine["fills_after"] = 50000;
         b.volumes.emplace_back("extra.dat", big);
       },
       1000, "extra.dat: There is not enough space on the disk.", {"a.bin"}, {"extra.dat", "c.bin"}},
      {"the file beside the setup file has a bad sector", fromSource, 0,
       [big](Built& b) {
         b.volumes.emplace_back("extra.dat", big);
         b.machine["unreadable"] = {{{"path", "C:\\Users\\User\\Downloads\\extra.dat"}, {"from", 100}}};
       },
       1000, "extra.dat: Data error (cyclic redundancy check).", {"a.bin"}, {"extra.dat", "c.bin"}},
      {"the setup file can no longer be opened when the installation starts", three, 0,
       [](Built& b) { b.machine["unreadable"] = {{{"path", kSetupPath}, {"opens", 1}}}; }, 16,
       std::string("Cannot open the following file:\n") + kSetupPath, {}, {"a.bin"}},
      // The loader reads the first 2,000,000 bytes when it looks for the package: the bad sector
      // lies beyond them.
      {"the setup file has a bad sector in a file's data", huge, 0,
       [](Built& b) { b.machine["unreadable"] = {{{"path", kSetupPath}, {"from", b.DataAt("huge.bin") + 2300000}}}; },
       18, "File corrupt or unreadable:\nhuge.bin", {"a.bin"}, {"huge.bin", "c.bin"}},
      {"a continuation volume cannot be opened", three, 100000,
       [](Built& b) { b.machine["unreadable"] = {"C:\\Users\\User\\Downloads\\setup.D02"}; }, 18,
       "File corrupt or unreadable:\nbig.bin", {"a.bin"}, {"big.bin", "c.bin"}},
      {"a continuation volume has a bad sector", three, 100000,
       [](Built& b) {
         b.machine["unreadable"] = {{{"path", "C:\\Users\\User\\Downloads\\setup.D01"}, {"from", 50000}}};
       },
       18, "File corrupt or unreadable:\nbig.bin", {"a.bin"}, {"big.bin", "c.bin"}},
  };
  for (const StopCase& t : cases) {
    SCOPED_TRACE(t.name);
    Built b = BuildPackage(t.manifest, t.volumeSize);
    t.fault(b);
    WizardRun run = RunOn(b);
    EXPECT_EQ(run.exitCode, t.status) << run.Transcript();
    EXPECT_EQ(run.FinishText(), kFailed + t.reason) << run.Transcript();
    for (const std::string& name : t.placed) EXPECT_TRUE(Exists(InFolder(name))) << name;
    for (const std::string& name : t.absent) EXPECT_FALSE(Exists(InFolder(name))) << name;
    EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
  }
}

TEST_F(InstallationFaults, AContinuationVolumeMissingWhereAFileStartsIsNamed) {
  const std::string a = Noise(1000, 4), b = Noise(5000, 5);
  json manifest = Manifest({File("a.bin", a), File("b.bin", b)});
  // The first file's data fills the setup file exactly, so the second one starts in volume 1.
  Built whole = BuildPackage(manifest);
  Built split = BuildPackage(manifest, whole.Entry("a.bin").dataLength);
  ASSERT_EQ(split.Entry("b.bin").dataOffset, split.Entry("a.bin").dataLength);
  ASSERT_FALSE(split.volumes.empty());
  split.volumes.clear();
  WizardRun run = RunOn(split);
  EXPECT_EQ(run.exitCode, 18) << run.Transcript();
  EXPECT_EQ(run.FinishText(), std::string(kFailed) + "File corrupt or unreadable:\nC:\\Users\\User\\Downloads\\setup.D01");
  EXPECT_EQ(machine().ReadFile(InFolder("a.bin")), a);
  EXPECT_FALSE(Exists(InFolder("b.bin")));
  EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
}

// A file that cannot be created under its temporary name stops with status 17 naming that name.
TEST_F(InstallationFaults, AFileThatCannotBeCreatedStopsWithItsTemporaryName) {
  struct Case {
    const char* name;
    json file;
    std::function<void(TestMachine&)> prepare;
    std::string temporary;
    std::string stays;  // a folder of the machine that must still be there
  };
  const std::vector<Case> cases = {
      {"a file stands where a folder must be created", File("data\\one.map", "map"),
       [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\data", "a file, not a folder"); },
       "C:\\Apps\\Tool\\data\\one.map.$$A", ""},
      {"the destination folder's name is refused",
       json{{"path", "x.txt"}, {"source", {{"text", "x"}}}, {"destination", "folder"},
            {"destinationFolder", "C:\\Bad|Folder"}},
       nullptr, "C:\\Bad|Folder\\x.txt.$$A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = BuildPackage(Manifest({File("first.txt", "1"), c.file, File("last.txt", "3")}));
    b.prepare = c.prepare;
    WizardRun run = RunOn(b);
    EXPECT_EQ(run.exitCode, 17) << run.Transcript();
    EXPECT_EQ(run.FinishText(), std::string(kFailed) + "Cannot create the following file:\n" + c.temporary);
    EXPECT_EQ(machine().ReadFile(InFolder("first.txt")), "1");
    EXPECT_FALSE(Exists(InFolder("last.txt")));
    if (!c.stays.empty()) EXPECT_TRUE(FolderExists(c.stays)) << "the folder in the way stays";
  }
}

// A folder with the temporary file's name is passed over like a file: the next name is used.
TEST_F(InstallationFaults, AFolderWithTheTemporaryNameIsPassedOver) {
  Built b = BuildPackage(Manifest(json::array({File("tool.exe", "new tool")})));
  b.prepare = [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\tool.exe.$$A\\inside.txt", "x"); };
  WizardRun run = RunOn(b);
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_EQ(machine().ReadFile(InFolder("tool.exe")), "new tool");
  EXPECT_TRUE(FolderExists("C:\\Apps\\Tool\\tool.exe.$$A")) << "the folder in the way stays";
  EXPECT_FALSE(Exists(InFolder("tool.exe.$$B"))) << "the temporary file was placed";
}

// Every temporary name is taken by files of earlier runs: the file cannot be created, and those
// files, which are not this run's, stay as they were.
TEST_F(InstallationFaults, NoFreeTemporaryNameLeavesTheEarlierFilesAlone) {
  Built b = BuildPackage(Manifest({File("first.txt", "1"), File("tool.exe", "new tool")}));
  b.prepare = [](TestMachine& m) {
    for (char last = 'A'; last <= 'Z'; ++last)
      m.WriteFile(std::string("C:\\Apps\\Tool\\tool.exe.$$") + last, std::string("left by run ") + last);
  };
  WizardRun run = RunOn(b);
  EXPECT_EQ(run.exitCode, 17) << run.Transcript();
  EXPECT_EQ(run.FinishText(), std::string(kFailed) + "Cannot create the following file:\nC:\\Apps\\Tool\\tool.exe");
  EXPECT_FALSE(Exists(InFolder("tool.exe")));
  for (char last = 'A'; last <= 'Z'; ++last)
    EXPECT_EQ(machine().ReadFile(std::string("C:\\Apps\\Tool\\tool.exe.$$") + last), std::string("left by run ") + last);
}

// Data that decompress but do not match the entry's checksum, or fall short of its size: the
// user decides.
TEST_F(InstallationFaults, ADataErrorAsksWhetherToKeepTheFile) {
  const std::string content = Noise(3000, 6);
  const std::string question =
      "Data error in the following file:\nC:\\Apps\\Tool\\b.bin\n\nDo you want to continue anyway?";
  struct Case {
    const char* name;
    size_t field;  // 20 checksum, 24 size
    std::vector<std::string> script;
    std::string commandLine;
    int status;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"checksum, kept", 20, {"answer yes"}, "", 0, true},
      {"checksum, refused", 20, {"answer no"}, "", 21, true},
      {"size, refused", 24, {"answer no"}, "", 21, true},
      {"checksum, /R keeps it without asking", 20, {"answer no"}, "/R", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = BuildPackage(Manifest({File("a.txt", "a"), File("b.bin", content), File("c.txt", "c")}));
    b.SetU32(b.FieldAt("b.bin", c.field), c.field == 20 ? b.Entry("b.bin").checksum ^ 1 : 3001);
    b.prepare = [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\old.txt", "the folder exists"); };
    std::vector<std::string> script = {"next"};
    script.insert(script.end(), c.script.begin(), c.script.end());
    WizardRun run = RunOn(b, script, c.commandLine);
    std::vector<std::string> boxes = run.MessageTexts();
    EXPECT_EQ(boxes, c.asked ? std::vector<std::string>{question} : std::vector<std::string>()) << run.Transcript();
    EXPECT_EQ(run.exitCode, c.status) << run.Transcript();
    if (c.status == 0) {
      EXPECT_EQ(machine().ReadFile(InFolder("b.bin")), content) << "the file is kept as written";
      EXPECT_EQ(machine().ReadFile(InFolder("c.txt")), "c") << "the installation went on";
    } else {
      EXPECT_EQ(run.FinishText(), std::string(kFailed) +
                                     "CRC error - cannot install the following file:\nC:\\Apps\\Tool\\b.bin");
      EXPECT_FALSE(Exists(InFolder("b.bin")));
      EXPECT_FALSE(Exists(InFolder("c.txt")));
    }
    EXPECT_EQ(machine().ReadFile(InFolder("a.txt")), "a");
    EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
  }
}

// Damaged compressed data, also data longer than the entry's size: status 31 without a
// question, the decompressor's detail code on the finish page.
TEST_F(InstallationFaults, DamagedCompressedDataStopsWithTheDetailCode) {
  const std::string content = Noise(100000, 7);
  struct Case {
    const char* name;
    const char* compression;
    std::function<void(Built&)> damage;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"zlib header", "zlib", [](Built& b) { b.bytes[b.DataAt("b.bin") + 1] ^= 0x01; },
       "b.bin: This file contains invalid data. (error 11FD)"},
      {"zlib data in the middle", "zlib", [](Built& b) { b.bytes[b.DataAt("b.bin") + 50000] ^= 0x40; },
       "b.bin: This file contains invalid data. (error 11FD)"},
      {"bzip2 signature", "bzip2", [](Built& b) { b.bytes[b.DataAt("b.bin") + 1] = 'X'; },
       "b.bin: This file contains invalid data. (error 21FB)"},
      {"unknown method", "zlib", [](Built& b) { b.bytes[b.DataAt("b.bin")] = 7; },
       "b.bin: This file contains invalid data."},
      // More data than the entry's size: nothing is asked, whatever the checksum says.
      {"zlib data one byte longer than the size", "zlib",
       [](Built& b) { b.SetU32(b.FieldAt("b.bin", 24), 99999); },
       "b.bin: This file contains invalid data. (error 1180)"},
      {"bzip2 data far longer than the size", "bzip2", [](Built& b) { b.SetU32(b.FieldAt("b.bin", 24), 100); },
       "b.bin: This file contains invalid data. (error 2180)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json damaged = File("b.bin", content);
    damaged["compression"] = c.compression;
    Built b = BuildPackage(Manifest({File("a.txt", "a"), damaged, File("c.txt", "c")}));
    c.damage(b);
    WizardRun run = RunOn(b);
    EXPECT_EQ(run.exitCode, 31) << run.Transcript();
    for (const std::string& text : run.MessageTexts())
      EXPECT_EQ(text.rfind("Data error", 0), std::string::npos) << "damaged data are not offered to keep";
    EXPECT_EQ(run.FinishText(), kFailed + c.reason);
    EXPECT_EQ(machine().ReadFile(InFolder("a.txt")), "a");
    EXPECT_FALSE(Exists(InFolder("b.bin")));
    EXPECT_FALSE(Exists(InFolder("c.txt")));
    EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
  }
}

// A read-only file at the destination is replaced; it stays read-only unless the entry asks
// for other attributes, which then decide.
TEST_F(InstallationFaults, AReadOnlyDestinationIsReplaced) {
  struct Case {
    const char* name;
    json flags2;
    uint32_t attributes;
  };
  const uint32_t ro = plat::kAttributeReadOnly, hidden = plat::kAttributeHidden, archive = plat::kAttributeArchive;
  const std::vector<Case> cases = {
      {"no attributes asked: it stays read-only", json::array(), ro},
      {"read-only asked", {"readOnly"}, ro},
      {"only hidden asked: read-only is cleared", {"hidden"}, hidden},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json file = File("ro.txt", "new");
    file["flags2"] = c.flags2;
    Built b = BuildPackage(Manifest(json::array({file})));
    b.prepare = [](TestMachine& m) {
      m.WriteFile("C:\\Apps\\Tool\\ro.txt", "old");
      ASSERT_TRUE(plat::SetAttributes("C:\\Apps\\Tool\\ro.txt", plat::kAttributeReadOnly));
    };
    WizardRun run = RunOn(b);
    EXPECT_EQ(run.exitCode, 0) << run.Transcript();
    EXPECT_EQ(machine().ReadFile(InFolder("ro.txt")), "new");
    EXPECT_EQ(plat::FileAttributes("C:\\Apps\\Tool\\ro.txt") & ~archive, c.attributes);
    EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
  }
}

// A file in use is replaced at the next start of Windows, on both families; until then only its
// replacement is left beside it, with the attributes the entry asks for.
TEST_F(InstallationFaults, ALockedDestinationIsReplacedAtTheRestart) {
  for (const char* preset : {"98", "xp"}) {
    SCOPED_TRACE(preset);
    json file = File("busy.dll", "new library");
    file["flags2"] = {"readOnly"};
    Built b = BuildPackage(Manifest({file, File("other.txt", "other")}));
    b.preset = preset;
    b.machine["in_use"] = {"C:\\Apps\\Tool\\busy.dll"};
    b.prepare = [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\busy.dll", "old library"); };
    WizardRun run = RunOn(b);
    EXPECT_EQ(run.exitCode, -2) << run.Transcript();
    EXPECT_EQ(run.Named("restart").size(), 1u) << run.Transcript();
    EXPECT_EQ(machine().ReadFile(InFolder("busy.dll")), "old library");
    EXPECT_EQ(TemporaryFiles(machine()).size(), 1u) << "only the replacement waits";
    EXPECT_EQ(machine().ReadFile(InFolder("other.txt")), "other");

    sim::StartWindowsAgain();
    EXPECT_EQ(machine().ReadFile(InFolder("busy.dll")), "new library");
    EXPECT_NE(plat::FileAttributes("C:\\Apps\\Tool\\busy.dll") & plat::kAttributeReadOnly, 0u);
    EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
  }
}

// A folder standing where a file is to be installed: the file cannot take its place, now or at
// the next start of Windows. The installation stops with status 22 naming the destination,
// schedules nothing for the restart, leaves no temporary file, and no uninstall log lists the
// file; a restart afterwards changes nothing. Whether the destination counts as held by
// another program (fonts) or is placed only after the loop (shared system files) makes no
// difference.
TEST_F(InstallationFaults, AFolderInTheWayOfAFileIsAccessDenied) {
  struct Case {
    const char* name;
    const char* destination;   // the manifest's destination kind
    std::string on10, on98;    // where the file belongs on each machine
    bool laterFilesPlaced;     // the loop goes on: the file was to be placed after it
  };
  const std::vector<Case> cases = {
      {"installation folder", "install", InFolder("tool.exe"), InFolder("tool.exe"), false},
      {"fonts folder", "fonts", "C:\\Windows\\Fonts\\tool.exe", "C:\\WINDOWS\\FONTS\\tool.exe", false},
      {"shared system file", "shared", "C:\\Windows\\system32\\tool.exe", "C:\\WINDOWS\\SYSTEM\\tool.exe", true},
  };
  for (const char* preset : {"10", "98"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on " + preset);
      const std::string path = std::string(preset) == "10" ? c.on10 : c.on98;
      json blocked = File("tool.exe", "new tool");
      blocked["destination"] = c.destination;
      json manifest = Manifest({json{{"path", "uninstall.exe"}, {"uninstaller", true}}, File("first.txt", "1"), blocked,
                                File("last.txt", "3")});
      manifest["uninstaller"] = {{"text", "uninstaller image"}};
      Built b = BuildPackage(manifest);
      b.preset = preset;
      const std::string inside = path + "\\inside.txt";
      b.prepare = [inside](TestMachine& m) { m.WriteFile(inside, "a folder, not a file"); };
      WizardRun run = RunOn(b);
      EXPECT_EQ(run.exitCode, 22) << run.Transcript();
      EXPECT_EQ(run.FinishText(), kFailed + std::string("The access to the following file is denied:\n") + path);
      EXPECT_TRUE(run.Named("restart").empty()) << run.Transcript();
      EXPECT_EQ(machine().ReadFile(InFolder("first.txt")), "1");
      EXPECT_EQ(Exists(InFolder("last.txt")), c.laterFilesPlaced);
      EXPECT_EQ(machine().ReadFile(inside), "a folder, not a file");
      EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
      EXPECT_TRUE(sim::PendingRenames().empty());
      const std::string uninstaller = machine().ReadFile(InFolder("uninstall.exe"));
      EXPECT_EQ(uninstaller.find("tool.exe"), std::string::npos) << "no log lists the file";

      sim::RestartReport restart = sim::StartWindowsAgain();
      EXPECT_EQ(restart.operations, std::vector<std::string>());
      EXPECT_EQ(machine().ReadFile(inside), "a folder, not a file");
      EXPECT_EQ(TemporaryFiles(machine()), std::vector<std::string>());
    }
  }
}

}  // namespace
