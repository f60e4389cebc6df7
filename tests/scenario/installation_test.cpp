// Whole installations on a simulated machine: the progress page installs every file under a
// temporary name and puts it in place with its times and attributes; existing files in use wait
// for the restart; Cancel stops; the finish page tells the outcome.
#include <gtest/gtest.h>

#include "install/install_state.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"
#include "scenario/wizard_run.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kFinishTitle[] = "Installation Complete";

json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

json Manifest(json files, json pages = json::array({"welcome", "progress", "finish"})) {
  return json{{"product", "Tool"}, {"defaultFolder", kFolder}, {"files", files}, {"pageOrder", pages}};
}

// Enough files that the user's Cancel arrives while they are still being written.
json ManyFiles() {
  json files = json::array();
  for (int i = 0; i < 40; ++i)
    files.push_back(File("file" + std::to_string(i) + ".bin", std::string(100000, static_cast<char>('a' + i % 26))));
  return files;
}

bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// No temporary file of the installation is left anywhere below the folder.
void ExpectNoTemporaryFiles(TestMachine& m, const std::string& folder) {
  for (const char* name : {"tool.exe", "data\\maps\\one.map", "readme.txt"})
    for (char last = 'A'; last <= 'C'; ++last) {
      std::string temporary = folder + "\\" + name + ".$$" + last;
      EXPECT_FALSE(Exists(temporary)) << temporary;
    }
  (void)m;
}

class Installation : public WizardTest {};

TEST_F(Installation, EveryFileIsPlacedWithItsTimesAndAttributes) {
  NewMachine("10");
  json readme = File("readme.txt", "read me");
  readme["flags2"] = {"readOnly", "hidden"};
  json tool = File("tool.exe", std::string(200000, 'T'));
  tool["times"] = {{"lastWrite", "2024-03-05T12:00:00Z"}};
  WizardRun run = Run(Manifest({tool, File("data\\maps\\one.map", "map"), readme, File("empty.txt", "")}), {});
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  // The progress page ends by itself, before the user does anything on it.
  EXPECT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", kFinishTitle, "closing"})) << run.Transcript();
  TestMachine& m = machine();
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\tool.exe"), std::string(200000, 'T'));
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\data\\maps\\one.map"), "map");
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\empty.txt"), "");
  EXPECT_EQ(plat::FileAttributes("C:\\Apps\\Tool\\readme.txt"),
            plat::kAttributeReadOnly | plat::kAttributeHidden | plat::kAttributeArchive)
      << "a new file keeps its archive attribute";
  plat::FileHandle f = plat::FileOpen("C:\\Apps\\Tool\\tool.exe", plat::kGenericRead, plat::kShareRead,
                                      plat::kOpenExistingDisposition);
  ASSERT_NE(f, plat::InvalidFile());
  uint64_t creation = 0, access = 0, write = 0;
  ASSERT_TRUE(plat::GetFileTimes(f, &creation, &access, &write));
  plat::FileClose(f);
  EXPECT_EQ(write, 133541136000000000ull) << "2024-03-05 12:00 UTC as a FILETIME";
  ExpectNoTemporaryFiles(m, "C:\\Apps\\Tool");
  Screen finish = run.Screens()[1];
  EXPECT_TRUE(finish.Enabled(1)) << finish.raw;
  EXPECT_FALSE(finish.Enabled(1045)) << finish.raw;
}

TEST_F(Installation, ExistingFilesAreReplacedAndFilesInUseWaitForTheRestart) {
  NewMachine("10", [](json& m) { m["in_use"] = {"C:\\Apps\\Tool\\busy.dll", "C:\\Apps\\Tool\\same.dll"}; });
  TestMachine& m = machine();
  m.WriteFile("C:\\Apps\\Tool\\old.txt", "old content");
  m.WriteFile("C:\\Apps\\Tool\\busy.dll", "old library");
  m.WriteFile("C:\\Apps\\Tool\\same.dll", "same library");
  m.WriteFile("C:\\Apps\\Tool\\old.txt.$$A", "left by an interrupted run");
  json busy = File("busy.dll", "new library"), same = File("same.dll", "same library");
  WizardRun run = Run(Manifest({File("old.txt", "new content"), busy, same}), {});
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\old.txt"), "new content") << run.Transcript();
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\old.txt.$$A"), "left by an interrupted run")
      << "a name taken by an earlier run is passed over, not overwritten";
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\same.dll"), "same library");
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\busy.dll"), "old library") << "a file in use stays until the restart";
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\busy.dll.$$A"), "new library") << "its replacement waits beside it";
  auto pending = sim::PendingRenames();
  ASSERT_EQ(pending.size(), 1u) << "the identical file in use needs no restart";
  EXPECT_EQ(pending[0].second, "!\\??\\C:\\Apps\\Tool\\busy.dll");
  EXPECT_EQ(run.exitCode, -2) << "a pending restart ends the run with -2\n" << run.Transcript();
  EXPECT_EQ(run.Named("restart").size(), 1u) << "the restart question, answered OK, restarts Windows\n"
                                             << run.Transcript();

  sim::StartWindowsAgain();
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\busy.dll"), "new library");
  EXPECT_FALSE(Exists("C:\\Apps\\Tool\\busy.dll.$$A"));
}

TEST_F(Installation, CancelOnTheProgressPageStopsAndLeavesNoTemporaryFile) {
  NewMachine("10");
  WizardRun run = Run(Manifest(ManyFiles()), {"next", "cancel", "answer yes"});
  EXPECT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", "Installing", "closing"})) << run.Transcript();
  std::vector<std::string> boxes = run.MessageTexts();
  // The folder is created first, then the question and its notice.
  ASSERT_EQ(boxes.size(), 3u) << run.Transcript();
  EXPECT_NE(boxes[1].find("Are you sure you want to cancel?"), std::string::npos) << boxes[1];
  EXPECT_EQ(boxes[2], "The Install wizard did not complete the installation successfully.");
  EXPECT_NE(run.exitCode, 0) << "a cancelled installation does not report success";
  TestMachine& m = machine();
  int placed = 0;
  for (int i = 0; i < 40; ++i) {
    std::string name = std::string(kFolder) + "\\file" + std::to_string(i) + ".bin";
    if (Exists(name)) ++placed;
    EXPECT_FALSE(Exists(name + ".$$A")) << name;
  }
  EXPECT_LT(placed, 40) << "the installation stopped before the last file";
  (void)m;
}

TEST_F(Installation, CancelOnTheProgressPageAnsweredNoGoesOn) {
  NewMachine("10");
  WizardRun run = Run(Manifest(ManyFiles()), {"next", "cancel", "answer no"});
  EXPECT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", "Installing", kFinishTitle, "closing"}))
      << run.Transcript();
  EXPECT_EQ(run.exitCode, 0);
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(Exists(std::string(kFolder) + "\\file" + std::to_string(i) + ".bin"));
}

TEST_F(Installation, WithoutAProgressPageTheFilesAreInstalledBeforeTheFinishPage) {
  NewMachine("10");
  json manifest = Manifest(json::array({File("tool.exe", "tool")}), json::array({"welcome", "finish"}));
  manifest["flags2"] = {"installBeforeFinish"};
  WizardRun run = Run(manifest, {});
  EXPECT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", kFinishTitle, "closing"})) << run.Transcript();
  EXPECT_EQ(machine().ReadFile("C:\\Apps\\Tool\\tool.exe"), "tool");

  NewMachine("10");
  manifest["flags2"] = json::array();
  run = Run(manifest, {});
  EXPECT_FALSE(Exists("C:\\Apps\\Tool\\tool.exe")) << "without the flag nothing is installed";
}

TEST_F(Installation, AFileThatCannotBePlacedStopsTheInstallationAndTheFinishPageSaysWhy) {
  // The file is in use and its replacement cannot wait for the restart either: the key of the
  // pending renames cannot be written.
  NewMachine("10", [](json& m) {
    m["in_use"] = {"C:\\Apps\\Tool\\locked.txt"};
    m["registry_faults"] = {"HKEY_LOCAL_MACHINE\\SYSTEM"};
  });
  TestMachine& m = machine();
  m.WriteFile("C:\\Apps\\Tool\\locked.txt", "old");
  WizardRun run = Run(Manifest({File("first.txt", "1"), File("locked.txt", "new"), File("last.txt", "3")}), {});
  EXPECT_EQ(run.exitCode, 22) << run.Transcript();
  std::vector<Screen> screens = run.Screens();
  ASSERT_EQ(run.Pages(), (std::vector<std::string>{"Welcome", kFinishTitle, "closing"})) << run.Transcript();
  EXPECT_EQ(screens[1].Text(1000),
            "The installation could not be completed:\n\nThe access to the following file is denied:\n"
            "C:\\Apps\\Tool\\locked.txt");
  EXPECT_FALSE(screens[1].Has(1001)) << "the texts around the options are hidden";
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\first.txt"), "1") << "files placed before the failure stay";
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\locked.txt"), "old");
  EXPECT_FALSE(Exists("C:\\Apps\\Tool\\last.txt")) << "the installation stopped";
  EXPECT_FALSE(Exists("C:\\Apps\\Tool\\locked.txt.$$A")) << "the temporary file is deleted";
}

}  // namespace

namespace {

class FinishPage : public WizardTest {};

// The finishing options after a successful installation: the button that opens documents and
// the check box that starts the program at the end, each shown only when the package words it.
TEST_F(FinishPage, OptionsFollowTheFlagsAndTheirTexts) {
  struct Case {
    const char* name;
    json flags;
    const char* buttonText;  // string (6, 6)
    const char* boxText;     // string (6, 7)
    const char* text3;       // string (6, 3)
    bool buttonShown, boxShown, boxMovedUp;
  } cases[] = {
      {"both options", {"finishButton", "runAtEndCheckBox"}, "View the readme", "Start Tool", "", true, true, false},
      {"check box alone takes the button's place", {"runAtEndCheckBox"}, "View", "Start Tool", "", false, true, true},
      {"check box alone below a text of its own", {"runAtEndCheckBox"}, "View", "Start Tool", "Options:", false, true,
       false},
      {"flags without texts", {"finishButton", "runAtEndCheckBox"}, "", "", "", false, false, false},
      {"texts without flags", json::array(), "View", "Start Tool", "", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewMachine("10");
    json manifest = Manifest(json::array({File("tool.exe", "tool")}));
    manifest["flags"] = c.flags;
    manifest["strings"] = {{"finish", {{"3", c.text3}, {"4", "The text that moves up."}, {"6", c.buttonText},
                                       {"7", c.boxText}}}};
    WizardRun run = Run(manifest, {"next", "look", "next"});
    std::vector<Screen> looks = run.Looks();
    ASSERT_EQ(looks.size(), 1u) << run.Transcript();
    const Screen& finish = looks[0];
    ASSERT_EQ(finish.Page(), kFinishTitle) << run.Transcript();
    EXPECT_EQ(finish.Has(1014), c.buttonShown) << finish.raw;
    EXPECT_EQ(finish.Has(1015), c.boxShown) << finish.raw;
    if (c.boxShown) EXPECT_TRUE(finish.Checked(1015)) << "the program runs at the end unless the user says no";
    if (c.boxMovedUp) {
      EXPECT_EQ(finish.Text(1001), "The text that moves up.") << finish.raw;
      EXPECT_EQ(finish.Text(1002), "") << finish.raw;
    }
  }
}

// A restart that is due takes the place of starting the program: the check box is not offered.
TEST_F(FinishPage, NoProgramCheckBoxWhenARestartIsDue) {
  NewMachine("10", [](json& m) { m["in_use"] = {"C:\\Apps\\Tool\\tool.exe"}; });
  machine().WriteFile("C:\\Apps\\Tool\\tool.exe", "old");
  json manifest = Manifest(json::array({File("tool.exe", "new")}));
  manifest["flags"] = {"runAtEndCheckBox"};
  manifest["strings"] = {{"finish", {{"7", "Start Tool"}}}};
  WizardRun run = Run(manifest, {"next", "look", "next", "key enter", "cancel"});
  ASSERT_EQ(run.Looks().size(), 1u) << run.Transcript();
  EXPECT_FALSE(run.Looks()[0].Has(1015)) << run.Looks()[0].raw;
  EXPECT_EQ(run.exitCode, -2);
  EXPECT_TRUE(run.Named("restart").empty()) << "the restart question answered with its second button";
}

}  // namespace
