// The temporary copy of the installer on a simulated machine: the copy that runs once after a
// restart (registered, run by the next start of Windows in resume mode, deleted at the start
// after that) and the copy that installs from removable media. The copies are our own programs,
// so the machine runs them for real with the vizodiz tool.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "builder/package_reader.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "own_programs.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/machine.h"
#include "platform/sim/own_programs.h"
#include "platform/sim/paths.h"
#include "platform/sim/registry.h"
#include "platform/sim/restart.h"
#include "scenario/loaded_setup.h"
#include "scenario/wizard_run.h"
#include "startup/installer_session.h"
#include "startup/relaunch.h"
#include "startup/win_main.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kRunOnce[] = "\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

// A file in use (so the installation needs a restart) and a program left to the run after it.
json RestartManifest() {
  json program = File("after.exe", "program");
  program["run"] = {{"moment", "afterInstall"}, {"afterRestart", true}};
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"pageOrder", {"welcome", "progress", "finish"}},
              {"files", {File("busy.dll", "new library"), program}}};
}

// The run-once value of that name, wherever the installer could store it; "" when none.
std::string RunOnceValue(const std::string& name) {
  for (const std::string& key : {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node" + std::string(kRunOnce),
                                 "HKEY_LOCAL_MACHINE\\SOFTWARE" + std::string(kRunOnce),
                                 "HKEY_CURRENT_USER\\Software" + std::string(kRunOnce)}) {
    uint32_t type = 0;
    std::string data;
    if (!sim::RegistryReadValue(key, name, &type, &data)) continue;
    if (!data.empty() && data.back() == '\0') data.pop_back();
    return data;
  }
  return "";
}

std::string TempFolder() {
  char folder[plat::kMaxPath];
  EXPECT_GT(plat::TempFolder(folder, sizeof folder), 0u);
  std::string path = folder;
  if (path.back() != '\\') path += '\\';
  return path;
}

bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

uint64_t SizeOf(const std::string& windowsPath) {
  sim::HostPath host;
  if (sim::ResolvePath(windowsPath, &host) != 0 || !host.exists) return 0;
  return std::filesystem::file_size(host.host);
}

std::string Text(const nlohmann::ordered_json& event, const char* key) {
  return event.contains(key) && event[key].is_string() ? event[key].get<std::string>() : "";
}

// The programs started on the machine, by their command lines.
std::vector<std::string> StartedPrograms(const std::vector<nlohmann::ordered_json>& events) {
  std::vector<std::string> lines;
  for (const auto& e : events)
    if (Text(e, "event") == "program_started") lines.push_back(Text(e, "command_line"));
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

class Relaunch : public WizardTest {
 protected:
  Relaunch() {
    setenv("VIZODIZ_TOOL", VIZODIZ_TOOL_PATH, 0);
    UseOwnProgramRunner("");
  }
  ~Relaunch() override { sim::SetOwnPrograms({}); }

  // The first bytes of the built setup file through its data-size field.
  std::string ExpectedCopy() {
    testpkg::SetupFile file = BuildAndRead(RestartManifest());
    std::ifstream in(setup(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.substr(0, file.dataStart + 4);
  }

  std::string SetupBytes() {
    std::ifstream in(setup(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// The user answers the restart question with its second button: Windows keeps running.
const std::vector<std::string> kRestartLater = {"next", "next", "key enter", "cancel"};

class RestartCycle : public Relaunch, public ::testing::WithParamInterface<const char*> {};

TEST_P(RestartCycle, TheCopyRunsTheProgramAfterTheRestartAndIsDeletedAtTheNextOne) {
  // A user name with a blank puts the temporary folder below a path with a blank.
  NewMachine(GetParam(), [](json& m) {
    m["in_use"] = {"C:\\Apps\\Tool\\busy.dll"};
    m["user"] = "Jo Doe";
  });
  TestMachine& m = machine();
  ASSERT_EQ(sim::CreateFolders(TempFolder()), 0u) << "the temporary folder below the new user's profile";
  m.WriteFile("C:\\Apps\\Tool\\busy.dll", "old library");
  std::string expectedCopy = ExpectedCopy();
  WizardRun run = Run(RestartManifest(), kRestartLater);
  ASSERT_EQ(run.exitCode, -2) << run.Transcript();
  EXPECT_TRUE(run.Named("restart").empty()) << run.Transcript();
  EXPECT_FALSE(Contains(StartedPrograms(run.events), "after.exe"))
      << "the program is left to the run after the restart\n" << run.Transcript();

  std::string copy = TempFolder() + "_inst1.exe";
  if (std::string(GetParam()) == "10") EXPECT_NE(copy.find("Jo Doe"), std::string::npos) << copy;
  EXPECT_EQ(RunOnceValue("DODarava000"), "\"" + copy + "\" /B1 /DEL");
  EXPECT_EQ(m.ReadFile(copy), expectedCopy) << "the program and its records, through the data-size field";

  size_t before = m.Events().size();
  sim::RestartReport first = sim::StartWindowsAgain();
  ASSERT_EQ(first.runOnceOutcomes.size(), 1u);
  EXPECT_EQ(first.runOnceOutcomes[0], "exit code 0");
  EXPECT_EQ(RunOnceValue("DODarava000"), "") << "Windows takes the value off";
  EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\busy.dll"), "new library");
  std::vector<nlohmann::ordered_json> all = m.Events();
  std::vector<nlohmann::ordered_json> resumed(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  std::vector<std::string> started = StartedPrograms(resumed);
  EXPECT_TRUE(Contains(started, "\"C:\\Apps\\Tool\\after.exe\"")) << "the copy in resume mode started the program";
  EXPECT_TRUE(Contains(started, "\"" + copy + "\" /B1 /DEL")) << "Windows started the copy";
  EXPECT_TRUE(Exists(copy)) << "the copy is deleted only at the next start";
  for (const auto& e : resumed) EXPECT_NE(Text(e, "event"), "window_shown") << "resume mode shows no window";

  sim::RestartReport second = sim::StartWindowsAgain();
  EXPECT_FALSE(Exists(copy)) << "the copy scheduled its own deletion";
  EXPECT_TRUE(second.runOnce.empty());
  EXPECT_EQ(std::count(started.begin(), started.end(), started.back()), 1) << "the program ran once";
}

INSTANTIATE_TEST_SUITE_P(Windows, RestartCycle, ::testing::Values("10", "98"));

TEST_F(Relaunch, TwoInstallationsBeforeARestartUseTwoCopiesAndTwoValues) {
  NewMachine("10", [](json& m) { m["in_use"] = {"C:\\Apps\\Tool\\busy.dll"}; });
  machine().WriteFile("C:\\Apps\\Tool\\busy.dll", "old library");
  ASSERT_EQ(Run(RestartManifest(), kRestartLater).exitCode, -2);
  ASSERT_EQ(Run(RestartManifest(), kRestartLater).exitCode, -2);
  std::string temp = TempFolder();
  EXPECT_EQ(RunOnceValue("DODarava000"), "\"" + temp + "_inst1.exe\" /B1 /DEL");
  EXPECT_EQ(RunOnceValue("DODarava001"), "\"" + temp + "_inst2.exe\" /B1 /DEL");
  sim::RestartReport report = sim::StartWindowsAgain();
  EXPECT_EQ(report.runOnceOutcomes, (std::vector<std::string>{"exit code 0", "exit code 0"}));
}

TEST_F(Relaunch, TheRunAtEndChoiceAndTheLanguageGoToTheResumeCommand) {
  NewMachine("10");
  ASSERT_EQ(LoadSetupOnMachine(machine(), (Build(RestartManifest()), SetupBytes()), kFolder), kLoadOk);
  g_run.activeLanguage = 0;
  g_run.runAtEnd = false;
  ASSERT_TRUE(RelaunchFromTempCopy(1, kRelaunchForRestart));
  EXPECT_EQ(RunOnceValue("DODarava000"), "\"" + TempFolder() + "_inst1.exe\" /B1 /DEL /N");
  FreePackage();
}

// A restart copy that cannot be made whole is not left behind, and nothing is registered.
TEST_F(Relaunch, ACopyThatCannotBeMadeIsNotKept) {
  struct Case {
    const char* name;
    uint32_t dataStart;  // 0: as loaded
    bool unreadable;
  } cases[] = {
      {"no memory for the copy's block", 0x90000000u, false},
      {"the data start lies past the file's end", 0x00800000u, false},
      {"the setup program cannot be read", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    void (*edit)(json&) = nullptr;
    // Loading opens the setup program once; the copy's open is the one that fails.
    if (c.unreadable) edit = [](json& m) { m["unreadable"] = json::array({{{"path", "C:\\setup.exe"}, {"opens", 1}}}); };
    NewMachine("10", edit);
    ASSERT_EQ(LoadSetupOnMachine(machine(), (Build(RestartManifest()), SetupBytes()), kFolder), kLoadOk);
    if (c.dataStart) g_package.dataStart = c.dataStart;
    g_run.activeLanguage = 0;
    EXPECT_FALSE(RelaunchFromTempCopy(1, kRelaunchForRestart));
    EXPECT_FALSE(Exists(TempFolder() + "_inst1.exe"));
    EXPECT_EQ(RunOnceValue("DODarava000"), "");
    FreePackage();
  }
}

// Run-once keys that can be created under neither root: nothing is registered, but the restart
// is arranged as far as it can be.
TEST_F(Relaunch, NoRunOnceKeyStillCountsAsArranged) {
  NewMachine("10", [](json& m) {
    m["registry_faults"] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node" + std::string(kRunOnce),
                            "HKEY_CURRENT_USER\\Software" + std::string(kRunOnce)};
  });
  ASSERT_EQ(LoadSetupOnMachine(machine(), (Build(RestartManifest()), SetupBytes()), kFolder), kLoadOk);
  g_run.activeLanguage = 0;
  EXPECT_TRUE(RelaunchFromTempCopy(1, kRelaunchForRestart));
  EXPECT_EQ(RunOnceValue("DODarava000"), "");
  EXPECT_FALSE(Exists(TempFolder() + "_inst1.exe")) << "a copy nothing will start or delete is not kept";
  FreePackage();
}

TEST_F(Relaunch, TheFirstFreeTemporaryNameIsTaken) {
  NewMachine("10");
  std::string temp = TempFolder();
  machine().WriteFile(temp + "_inst1.exe", "someone else's");
  machine().WriteFile(temp + "_inst3.exe", "someone else's");
  char path[plat::kMaxPath];
  plat::FileHandle file = CreateTempFile("_inst%d.exe", path);
  ASSERT_NE(file, plat::InvalidFile());
  CloseFile(file);
  EXPECT_EQ(std::string(path), temp + "_inst2.exe");
  EXPECT_EQ(machine().ReadFile(temp + "_inst1.exe"), "someone else's");
}

void AddCdromDrive(json& m) {
  m["drives"].push_back({{"letter", "D"}, {"type", "cdrom"}, {"folder", "drives/d"}, {"capacity", 700000000}});
}

// Started from a CD-ROM, the installer copies itself to the temporary folder and lets the copy
// install from the disc; when no copy can be made it installs from the disc itself.
TEST_F(Relaunch, FromRemovableMediaACopyInstallsFromTheMedium) {
  for (bool tempFull : {false, true}) {
    SCOPED_TRACE(tempFull ? "every temporary name is taken" : "a copy can be made");
    NewMachine("10", AddCdromDrive);
    TestMachine& m = machine();
    std::string temp = TempFolder();
    if (tempFull)
      for (int i = 1; i <= kTempFileNumbers; ++i) m.WriteFile(temp + "_inst" + std::to_string(i) + ".exe", "taken");
    ASSERT_EQ(Build(RestartManifest()), "");
    const std::string program = "D:\\My Setup\\setup.exe";
    m.WriteFile(program, SetupBytes());
    sim::Current().programPath = program;
    sim::SetUserActions({});
    ResetInstallerState();
    size_t before = m.Events().size();
    std::string line;
    int exitCode = WinMain(nullptr, nullptr, line.data(), 1);
    std::vector<nlohmann::ordered_json> all = m.Events();
    std::vector<nlohmann::ordered_json> events(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> started = StartedPrograms(events);
    if (!tempFull) {
      EXPECT_EQ(exitCode, 0);
      std::string copy = temp + "_inst1.exe";
      EXPECT_TRUE(Contains(started, "\"" + copy + "\" /S\"D:\\My Setup\\setup.exe\" /DEL")) << ::testing::PrintToString(started);
      EXPECT_EQ(SizeOf(copy), BuildAndRead(RestartManifest()).dataStart + 4);
    } else {
      EXPECT_FALSE(Contains(started, "_inst")) << ::testing::PrintToString(started);
    }
    EXPECT_EQ(m.ReadFile("C:\\Apps\\Tool\\after.exe"), "program") << "installed from the medium";
  }
}

// The language, log and folder given on the command line go to the copy that installs from the
// medium (the folder last and quoted); a quiet installation makes no copy and installs from the
// medium itself, so that its exit code is the installation's, and its restart copy stays quiet.
TEST_F(Relaunch, FromRemovableMediaTheCopyGetsTheUnattendedOptionsAndAQuietRunNeedsNone) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "/Q" : "the wizard");
    NewMachine("10", [](json& m) {
      AddCdromDrive(m);
      m["in_use"] = {"C:\\My Apps\\Tool\\busy.dll"};
    });
    TestMachine& m = machine();
    m.WriteFile("C:\\My Apps\\Tool\\busy.dll", "old library");
    m.WriteFile("C:\\Logs\\readme.txt", "the log folder");
    ASSERT_EQ(Build(RestartManifest()), "");
    const std::string program = "D:\\My Setup\\setup.exe";
    m.WriteFile(program, SetupBytes());
    sim::Current().programPath = program;
    sim::SetUserActions(kRestartLater);
    ResetInstallerState();
    size_t before = m.Events().size();
    std::string line = std::string(quiet ? "/Q " : "") + "/L=1 /LOG=C:\\Logs\\cd.log /D=C:\\My Apps\\Tool";
    int exitCode = WinMain(nullptr, nullptr, line.data(), 1);
    std::vector<nlohmann::ordered_json> all = m.Events();
    std::vector<nlohmann::ordered_json> events(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    std::vector<std::string> started = StartedPrograms(events);
    std::string copy = TempFolder() + "_inst1.exe";
    if (!quiet) {
      EXPECT_EQ(exitCode, 0) << "the copy has the run";
      EXPECT_TRUE(Contains(started, "\"" + copy + "\" /S\"D:\\My Setup\\setup.exe\" /DEL /L=1 /LOG=\"C:\\Logs\\cd.log\" "
                                    "/D=\"C:\\My Apps\\Tool\""))
          << ::testing::PrintToString(started);
    } else {
      EXPECT_EQ(exitCode, kExitRestart) << "the installation's own exit code: busy.dll waits for the restart";
      EXPECT_FALSE(Contains(started, "/S\"D:")) << ::testing::PrintToString(started);
      EXPECT_EQ(RunOnceValue("DODarava000"), "\"" + copy + "\" /B1 /DEL /Q");
    }
    EXPECT_EQ(m.ReadFile("C:\\My Apps\\Tool\\after.exe"), "program") << "installed in the folder given";
    std::string log = m.ReadFile("C:\\Logs\\cd.log");
    EXPECT_NE(log.find("file C:\\My Apps\\Tool\\after.exe: created\r\n"), std::string::npos) << log;
  }
}

}  // namespace
