// The installation loop placing files, driven step by step: the folder of the file before is not
// walked again, yet one that another program removed meanwhile is made again; a new file takes
// its name through its open handle where Windows can do that, and by name where it cannot, with
// the same results either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "builder/build_fixture.h"
#include "builder/package_reader.h"
#include "common/run_state.h"
#include "install/install_loop.h"
#include "install/install_state.h"
#include "install/prepare_installation.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "scenario/loaded_setup.h"
#include "scenario/sim_machine.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool\\";

json File(const std::string& path) { return json{{"path", path}, {"source", {{"text", "content of " + path}}}}; }

class FilePlacing : public BuildTest {
 protected:
  ~FilePlacing() override {
    CloseDataStream();
    FreePackage();
    ResetInstallState();
  }

  // Builds the files into a package, loads it on a new machine and prepares the installation
  // into kFolder; prepare puts files on the machine first.
  void Prepare(const json& files, const std::string& preset = "10", void (*edit)(json&) = nullptr,
               void (*prepare)(TestMachine&) = nullptr) {
    std::string error = Build(json{{"product", "Tool"}, {"files", files}, {"pageOrder", {"progress", "finish"}}});
    ASSERT_EQ(error, "");
    CloseDataStream();
    machine_ = std::make_unique<TestMachine>(preset, edit);
    if (prepare) prepare(*machine_);
    ASSERT_EQ(LoadSetupOnMachine(*machine_, ReadSetup(), kFolder), kLoadOk);
    ASSERT_TRUE(PrepareInstallation()) << "status " << g_run.installStatus;
  }

  std::string ReadSetup() const { return testpkg::ReadFile(setup()); }

  // The results the loop left in the active list's entries, in order.
  std::vector<uint16_t> Results() const {
    std::vector<uint16_t> results;
    FileListWalk walk;
    BeginActiveFileList(&walk);
    FileEntry e;
    while (NextEntry(&walk, &e)) results.push_back(EntryResult(e));
    return results;
  }

  std::string CurrentFolder() const {
    char current[plat::kMaxPath];
    return plat::CurrentFolder(current, sizeof current) ? current : "";
  }

  // Temporary files (a name ending in ".$$" and a letter) anywhere on drive C.
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> found;
    static const std::regex temporary(R"(.*\.\$\$[A-Z]$)");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machine_->folder() + "/drives/c"))
      if (std::regex_match(entry.path().filename().string(), temporary)) found.push_back(entry.path().string());
    return found;
  }

  std::unique_ptr<TestMachine> machine_;
};

TEST_F(FilePlacing, AFolderRemovedBetweenTwoFilesIsMadeAgain) {
  struct Case {
    const char* name;
    const char* removed;  // below drive C's folder
  } cases[] = {{"the files' folder", "Apps/Tool/data"}, {"the whole installation folder", "Apps"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(json::array({File("data\\a.txt"), File("data\\b.txt"), File("c.txt")}));
    ASSERT_TRUE(InstallStep());
    EXPECT_EQ(machine_->ReadFile("C:\\Apps\\Tool\\data\\a.txt"), "content of data\\a.txt");
    EXPECT_EQ(CurrentFolder(), "C:\\Apps\\Tool\\data");
    // Another program removes the folder, as a program outside Windows can.
    std::filesystem::remove_all(machine_->folder() + "/drives/c/" + c.removed);
    ASSERT_TRUE(InstallStep());
    EXPECT_EQ(g_run.installStatus, 0);
    EXPECT_EQ(machine_->ReadFile("C:\\Apps\\Tool\\data\\b.txt"), "content of data\\b.txt");
    EXPECT_EQ(CurrentFolder(), "C:\\Apps\\Tool\\data");
    ASSERT_TRUE(InstallStep());
    EXPECT_EQ(machine_->ReadFile("C:\\Apps\\Tool\\c.txt"), "content of c.txt");
    EXPECT_EQ(CurrentFolder(), "C:\\Apps\\Tool") << "the folder of each file is entered";
    EXPECT_FALSE(InstallStep());
    EXPECT_EQ(Results(), (std::vector<uint16_t>{kResultCreated, kResultCreated, kResultCreated}));
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

// A new file, one that replaces a file and one that replaces a read-only file: the same files
// and results whether Windows renames through the handle or only by name.
TEST_F(FilePlacing, NewAndReplacedFilesAreAlikeWithOrWithoutTheHandleRename) {
  struct Case {
    const char* name;
    const char* preset;
    void (*edit)(json&);
  } cases[] = {
      {"Windows 10", "10", nullptr},
      {"Windows XP", "xp", nullptr},
      {"Windows 98", "98", nullptr},
      {"Windows 10 without the function", "10",
       [](json& j) { j["missing_functions"] = json::array({"SetFileInformationByHandle"}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(json::array({File("new.txt"), File("old.txt"), File("sub\\locked.txt")}), c.preset, c.edit,
            [](TestMachine& m) {
              m.WriteFile("C:\\Apps\\Tool\\OLD.txt", "old");
              m.WriteFile("C:\\Apps\\Tool\\sub\\locked.txt", "read-only");
            });
    ASSERT_TRUE(plat::SetAttributes("C:\\Apps\\Tool\\sub\\locked.txt", plat::kAttributeReadOnly));
    while (InstallStep()) {
    }
    EXPECT_EQ(g_run.installStatus, 0);
    EXPECT_EQ(Results(), (std::vector<uint16_t>{kResultCreated, kResultReplaced, kResultReplaced}));
    for (const char* name : {"new.txt", "old.txt", "sub\\locked.txt"})
      EXPECT_EQ(machine_->ReadFile(std::string(kFolder) + name), std::string("content of ") + name);
    EXPECT_NE(plat::FileAttributes("C:\\Apps\\Tool\\sub\\locked.txt") & plat::kAttributeReadOnly, 0u);
    EXPECT_TRUE(TemporaryFiles().empty());
  }
}

}  // namespace
