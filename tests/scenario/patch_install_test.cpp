// Packages with patch entries installed on a simulated machine: the builder computes each patch
// from the base's content and the rebuilt file; the installer writes the base, applies the
// patch and places the result. A damaged patch stops the installation with its status and
// leaves no file of its own behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "platform/files.h"
#include "scenario/wizard_run.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kBeside[] = "C:\\Users\\User\\Downloads\\";

std::string Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

json Manifest(json files) {
  return json{{"product", "Tool"}, {"defaultFolder", kFolder}, {"files", files},
              {"pageOrder", {"welcome", "progress", "finish"}}};
}

std::string InFolder(const std::string& name) { return std::string(kFolder) + "\\" + name; }
bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Files of the installation's own making on drive C: temporary names (".$$A") and patch
// outputs (".$AA").
std::vector<std::string> LeftOverFiles(TestMachine& m) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(m.folder() + "/drives/c"))
    if (entry.path().filename().string().find(".$") != std::string::npos) found.push_back(entry.path().string());
  return found;
}

class PatchInstall : public WizardTest {};

TEST_F(PatchInstall, PatchEntriesAreRebuiltFromAPackagedBaseAndFromTheSetupFolder) {
  const std::string oldTool = Random(300000, 1);
  std::string newTool = oldTool.substr(0, 100000) + "version 2" + oldTool.substr(100000, 150000) + Random(2000, 2) +
                        oldTool.substr(250000);
  const std::string oldLib = Random(50000, 3);
  const std::string newLib = oldLib.substr(25000) + oldLib.substr(0, 25000) + "patched";
  Put("v1/tool.exe", oldTool);
  Put("v2/tool.exe", newTool);
  Put("cd/lib.dll", oldLib);
  Put("v2/lib.dll", newLib);
  json files = {
      json{{"source", "v1/tool.exe"}, {"path", "old\\tool.exe"}},
      json{{"path", "tool.exe"}, {"patch", {{"base", "old\\tool.exe"}, {"result", "v2/tool.exe"}}}},
      // The old library is on the medium beside the setup program: the base is copied from
      // there, and so is the patch entry's own name before the patch is applied.
      json{{"path", "lib.dll"}, {"flags", {"copyFromSource"}}, {"source", "cd/lib.dll"}},
      json{{"path", "lib.dll"}, {"patch", {{"base", 2}, {"result", "v2/lib.dll"}}}},
      File("readme.txt", "after the patches"),
  };
  NewMachine("10");
  machine().WriteFile(std::string(kBeside) + "lib.dll", oldLib);
  WizardRun run = Run(Manifest(files), {});
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_TRUE(machine().ReadFile(InFolder("tool.exe")) == newTool);
  EXPECT_TRUE(machine().ReadFile(InFolder("old\\tool.exe")) == oldTool);
  EXPECT_TRUE(machine().ReadFile(InFolder("lib.dll")) == newLib);
  EXPECT_EQ(machine().ReadFile(InFolder("readme.txt")), "after the patches");
  EXPECT_EQ(LeftOverFiles(machine()), std::vector<std::string>());
  EXPECT_TRUE(machine().ReadFile(std::string(kBeside) + "lib.dll") == oldLib) << "the medium is not changed";
}

TEST_F(PatchInstall, ThePatchOfABaseGivenAsFromIsSmall) {
  // A base installed by an earlier package: only its content is known here, as 'from'.
  const std::string oldTool = Random(400000, 4);
  const std::string newTool = oldTool.substr(0, 200000) + "fix" + oldTool.substr(200003);
  Put("v1/tool.exe", oldTool);
  Put("v2/tool.exe", newTool);
  json files = {
      json{{"path", "tool.exe"}, {"flags", {"copyFromSource"}}, {"size", oldTool.size()}, {"checksum", 0}},
      json{{"path", "tool.exe"}, {"patch", {{"base", 0}, {"result", "v2/tool.exe"}, {"from", "v1/tool.exe"}}}},
  };
  NewMachine("10");
  machine().WriteFile(std::string(kBeside) + "tool.exe", oldTool);
  WizardRun run = Run(Manifest(files), {});
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_TRUE(machine().ReadFile(InFolder("tool.exe")) == newTool);
  EXPECT_LT(std::filesystem::file_size(setup()), 2000u + std::filesystem::file_size(stub()))
      << "a three-byte change costs a few dozen bytes, not the file";
}

TEST_F(PatchInstall, ADriveThatFillsUpWhileTheOutputIsWrittenStopsWithDiskFull) {
  const std::string oldTool = Random(300000, 6);
  Put("v1/tool.exe", oldTool);
  Put("v2/tool.exe", "new start" + oldTool);
  json files = {
      json{{"source", "v1/tool.exe"}, {"path", "old\\tool.exe"}},
      json{{"path", "tool.exe"}, {"patch", {{"base", 0}, {"result", "v2/tool.exe"}}}},
  };
  // The old file and the patch's base (300,000 bytes each) fit; the rebuilt file does not.
  NewMachine("10", [](json& m) { m["drives"][0]["fills_after"] = 700000; });
  WizardRun run = Run(Manifest(files), {});
  EXPECT_EQ(run.exitCode, 20) << run.Transcript();
  EXPECT_NE(run.FinishText().find("Disk full!"), std::string::npos) << run.FinishText();
  EXPECT_TRUE(machine().ReadFile(InFolder("old\\tool.exe")) == oldTool);
  EXPECT_FALSE(Exists(InFolder("tool.exe")));
  EXPECT_EQ(LeftOverFiles(machine()), std::vector<std::string>());
}

// A stored block: flags, u16 length, the content.
std::string Stored(const std::string& content) {
  return std::string{0, static_cast<char>(content.size() & 0xFF), static_cast<char>(content.size() >> 8)} + content;
}

TEST_F(PatchInstall, ADamagedPatchStopsWithItsStatusAndLeavesNothingOfItsOwn) {
  const std::string base = Random(1000, 5);
  struct Case {
    const char* name;
    std::string data;
    int status;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"a copy past the end of the base", Stored(std::string("\x00\xFF\x03\x80", 4)) + Stored(""), 18,
       "File corrupt or unreadable:\nC:\\Apps\\Tool\\tool.exe"},
      {"an offset before the start of the base", Stored(std::string("\x01\xD0\x00\x00\xFF\xFF\xFF\xFF", 8)) + Stored(""),
       18, "File corrupt or unreadable:\nC:\\Apps\\Tool\\tool.exe"},
      {"a literal block that runs out", Stored("\x85") + Stored("abc"), 19,
       "Cannot write to the following file:\nC:\\Apps\\Tool\\tool.exe.$$A.$AA"},
      {"a block longer than the patch", std::string("\x00\x00\x10", 3) + "abc", 31,
       "tool.exe: This file contains invalid data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("bad.patch", c.data);
    json files = {
        File("base.bin", base),
        json{{"path", "tool.exe"}, {"patch", {{"base", "base.bin"}, {"data", "bad.patch"}}}, {"size", 500},
             {"checksum", 0}},
        File("after.txt", "not reached"),
    };
    NewMachine("10");
    WizardRun run = Run(Manifest(files), {});
    EXPECT_EQ(run.exitCode, c.status) << run.Transcript();
    std::string text = run.FinishText();
    EXPECT_EQ(text.substr(text.find("\n\n") + 2).substr(0, c.reason.size()), c.reason) << text;
    EXPECT_TRUE(machine().ReadFile(InFolder("base.bin")) == base) << "the files before it stay";
    EXPECT_FALSE(Exists(InFolder("tool.exe")));
    EXPECT_FALSE(Exists(InFolder("after.txt")));
    EXPECT_EQ(LeftOverFiles(machine()), std::vector<std::string>());
  }
}

}  // namespace
