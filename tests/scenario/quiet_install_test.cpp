// Unattended installations (/Q) on a simulated machine: no window at all, the questions answered
// by the quiet rules, the folder and language from the command line or the package, the exit
// code the installation's status, and the plain-text log of /LOG=.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "builder/builder.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"
#include "platform/ui.h"
#include "scenario/pe_fixture.h"
#include "scenario/noise.h"
#include "scenario/wizard_run.h"
#include "startup/quiet_port.h"
#include "startup/win_main.h"

using nlohmann::json;

namespace {

// The package's default folder; every expected path below sits under it unless a language, /D= or
// a remembered folder names another.
constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kDownloads[] = "C:\\Users\\User\\Downloads\\";

// A manifest entry whose content is carried inline as text; the path is relative to the
// installation folder, so "sub\\b.txt" lands in C:\Apps\Tool\sub\b.txt.
json File(const std::string& path, const std::string& content) {
  return json{{"source", {{"text", content}}}, {"path", path}};
}

// A wizard with every page a user would click through, the licence among them.
json Manifest(json files) {
  // With both the licence and folder pages in the order, the first scenario shows /Q getting past
  // both without a window, and the log test shows the missing folder being created after a quiet
  // Yes.
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"files", files},
              {"pageOrder", {"welcome", "licence", "folder", "confirmation", "progress", "finish"}}};
}

std::string NewerDll() {
  std::vector<uint8_t> bytes =
      pe_fixture::BuildPe(pe_fixture::NodeBytes(pe_fixture::VersionInfo(0x00020000, 0, 0x0409, 1252)));
  return std::string(bytes.begin(), bytes.end());
}

// Lines of a text file with CR LF line ends.
std::vector<std::string> Lines(const std::string& text) {
  // Every line, the last one included, must end in CR before getline's LF; the CR is then dropped
  // so callers compare bare text. An empty line fails the expectation because it has no CR at all.
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << "each line ends with CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// One quiet run; scenarios are written as positional initialisers, so the field order here is the
// order every entry in the scenario table follows.
struct Scenario {
  const char* name;
  json manifest;
  std::string commandLine;
  int exitCode;
  std::vector<std::pair<std::string, std::string>> files;  // installed (or kept) with this content
  // Paths that must not exist after the run, checked through their attributes.
  std::vector<std::string> absent;
  std::function<void(TestMachine&)> prepare = nullptr;  // before the run
  std::function<void(json&)> machine = nullptr;         // machine.json
  uint64_t volumeSize = 0;                              // continuation volumes, left off the machine
  // Extra checks on the run's recorded events, made after the common ones.
  std::function<void(const WizardRun&)> check = nullptr;
};

// Each test reads the fixture's machine() and setup() only after RunScenario has made a fresh
// machine and built the package for it.
class QuietInstall : public WizardTest {
 protected:
  // Builds the scenario's package and runs it on a fresh Windows 10 machine.
  WizardRun RunScenario(const Scenario& s) {
    // The lambda handed to NewMachine captures nothing, so it reaches the scenario's machine.json
    // edit through this static, which is reassigned on every call before NewMachine runs.
    static std::function<void(json&)> edit;
    edit = s.machine;
    NewMachine("10", [](json& m) {
      if (edit) edit(m);
    });
    // A volumeSize of 0 leaves the builder's limit at 0; only the missing-disk scenario sets one.
    builder::BuildOptions options;
    options.maxVolumeSize = s.volumeSize;
    // A build error fails the scenario and prints the manifest; being an EXPECT, it does not stop
    // the run that follows.
    std::string error = Build(s.manifest, options);
    EXPECT_EQ(error, "") << s.manifest.dump(2);
    // The built setup is read whole, as binary, because RunSetup takes its bytes rather than its
    // path.
    std::ifstream in(setup(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // prepare runs after NewMachine, so whatever it writes is on the same fresh machine the run
    // sees.
    if (s.prepare) s.prepare(machine());
    return RunSetup(bytes, {}, s.commandLine);
  }
};

TEST_F(QuietInstall, EachScenarioEndsWithItsExitCodeAndFilesWithoutAnyWindow) {
  // Two files, one in a subfolder, so the run must create sub as well as the installation folder.
  const json two = Manifest({File("a.txt", "alpha"), File("sub\\b.txt", "beta")});

  json newer = Manifest({File("a.txt", "alpha"), File("tool.dll", "packaged 1.0")});
  newer["files"][1]["flags"] = {"compareVersion"};
  newer["files"][1]["version"] = "1.0.0.0";
  newer["files"].push_back(File("setup-helper.exe", "helper"));
  // A program run after installation that asks first; its quiet default runs it, which the check
  // confirms with exactly one program_started event.
  newer["files"][2]["run"] = {{"moment", "afterInstall"}, {"ask", true}};

  // a.bin's content is kept in a variable because the failure scenarios expect a.bin, and only
  // a.bin, to be installed.
  const std::string a = Noise(1000, 1);
  // big.bin is 200000 bytes and sits between a 1000-byte and a 1-byte file, so any limit smaller
  // than it stops the run after a.bin.
  const json big = Manifest({File("a.bin", a), File("big.bin", Noise(200000, 2)), File("c.bin", "c")});

  // Each language carries its own default folder and files; /L= picks one by number from 1, so
  // /L=2 is Deutsch and /L=3 is beyond the two.
  json languages = json{{"product", "Tool"},
                        {"pageOrder", {"language", "welcome", "folder", "progress", "finish"}},
                        {"languages",
                         {{{"name", "English"}, {"defaultFolder", "C:\\Apps\\Tool"}, {"files", json::array({File("english.txt", "en")})}},
                          {{"name", "Deutsch"}, {"defaultFolder", "C:\\Apps\\Werkzeug"}, {"files", json::array({File("deutsch.txt", "de")})}}}}};

  json remembered = two;
  // The remembered folder is read from HKCU\Software\Tool, value Folder; rememberFolder fills it
  // in during prepare.
  remembered["folderRegistry"] = {{"root", "HKCU"}, {"key", "Software\\Tool"}, {"value", "Folder"}};
  auto rememberFolder = [](TestMachine& m) {
    plat::RegistryKey key;
    ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyCurrentUser), "Software\\Tool", plat::kKeyAllAccess, &key,
                                      nullptr),
              0u);
    const char folder[] = "C:\\Kept\\Tool";
    // sizeof folder counts the terminating null, so the stored REG_SZ data is terminated.
    plat::RegistrySetValue(key, "Folder", plat::kRegSz, folder, sizeof folder);
    plat::RegistryCloseKey(key);
    m.WriteFile("C:\\Kept\\Tool\\settings.dat", "kept");  // a remembered folder counts while it exists
  };

  // Entries follow the Scenario field order. Worked numbers: with fills_after 50000 the 1000-byte
  // a.bin fits but the 200000-byte big.bin does not, so c.bin is never reached. With volumeSize
  // 100000, big.bin cannot fit into one volume, so the run needs a continuation volume that is not
  // on the machine, and neither big.bin nor its temporary big.bin.$$A remains. With a.txt in use,
  // the new copy waits as a.txt.$$A while b.txt is installed.
  const std::vector<Scenario> scenarios = {
      {"success: the package's folder, the licence taken as accepted, the folder created", two, "/Q", 0,
       {{"C:\\Apps\\Tool\\a.txt", "alpha"}, {"C:\\Apps\\Tool\\sub\\b.txt", "beta"}}, {}},
      {"the questions take their default: a newer file stays, an asked program runs", newer, "/Q", 0,
       {{"C:\\Apps\\Tool\\a.txt", "alpha"}, {"C:\\Apps\\Tool\\tool.dll", NewerDll()}}, {},
       [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\tool.dll", NewerDll()); }, nullptr, 0,
       [](const WizardRun& run) {
         auto started = run.Named("program_started");
         ASSERT_EQ(started.size(), 1u) << run.Transcript();
         EXPECT_EQ(started[0]["program"], "C:\\Apps\\Tool\\setup-helper.exe");
       }},
      {"a failure: the drive fills up, the exit code is the status", big, "/Q", 19,
       {{"C:\\Apps\\Tool\\a.bin", a}}, {"C:\\Apps\\Tool\\big.bin", "C:\\Apps\\Tool\\c.bin"},
       nullptr, [](json& m) { m["drives"][0]["fills_after"] = 50000; }},
      {"a missing disk from a temporary copy: Cancel, then Yes to giving up", big, "/Q /DEL", 15,
       {{"C:\\Apps\\Tool\\a.bin", a}},
       {"C:\\Apps\\Tool\\big.bin", "C:\\Apps\\Tool\\big.bin.$$A", "C:\\Apps\\Tool\\c.bin"}, nullptr, nullptr, 100000},
      {"a file in use: a restart is needed, the question is answered No", two, "/Q", -2,
       {{"C:\\Apps\\Tool\\sub\\b.txt", "beta"}}, {},
       [](TestMachine& m) { m.WriteFile("C:\\Apps\\Tool\\a.txt", "old"); },
       [](json& m) { m["in_use"] = {"C:\\Apps\\Tool\\a.txt"}; }, 0,
       [](const WizardRun& run) {
         EXPECT_TRUE(run.Named("restart").empty()) << "Windows keeps running";
         EXPECT_EQ(plat::FileAttributes("C:\\Apps\\Tool\\a.txt.$$A"), plat::kAttributeArchive)
             << "the new file waits for the restart";
       }},
      {"/L=2: the second language with its folder and files", languages, "/Q /L=2", 0,
       {{"C:\\Apps\\Werkzeug\\deutsch.txt", "de"}}, {"C:\\Apps\\Tool\\english.txt", "C:\\Apps\\Werkzeug\\english.txt"}},
      {"without /L= the package's language", languages, "/Q", 0, {{"C:\\Apps\\Tool\\english.txt", "en"}},
       {"C:\\Apps\\Werkzeug\\deutsch.txt"}},
      {"/L= beyond the package's languages installs nothing", languages, "/Q /L=3", -1, {},
       {"C:\\Apps\\Tool\\english.txt", "C:\\Apps\\Werkzeug\\deutsch.txt"}},
      {"an option given wrongly installs nothing", two, "/Q /L=x", -1, {}, {"C:\\Apps\\Tool\\a.txt"}},
      {"the remembered folder", remembered, "/Q", 0, {{"C:\\Kept\\Tool\\a.txt", "alpha"}}, {"C:\\Apps\\Tool\\a.txt"},
       rememberFolder},
      {"/D= unquoted takes the rest of the line, blanks and all", remembered, "/Q /D=C:\\My Apps\\Tool ", 0,
       {{"C:\\My Apps\\Tool\\a.txt", "alpha"}, {"C:\\My Apps\\Tool\\sub\\b.txt", "beta"}},
       {"C:\\Kept\\Tool\\a.txt", "C:\\Apps\\Tool\\a.txt"}, rememberFolder},
      {"/D= quoted, with options after it", two, "/D=\"C:\\My Apps\\Tool\" /Q", 0,
       {{"C:\\My Apps\\Tool\\a.txt", "alpha"}}, {"C:\\Apps\\Tool\\a.txt"}},
      {"/DEL is still the temporary copy's option, not a folder", two, "/Q /DEL", 0,
       {{"C:\\Apps\\Tool\\a.txt", "alpha"}}, {"C:\\EL\\a.txt", "EL\\a.txt"}},
  };

  // Each scenario gets its own fresh machine through RunScenario, and SCOPED_TRACE tags every
  // failure with the scenario's name.
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    WizardRun run = RunScenario(s);
    EXPECT_EQ(run.exitCode, s.exitCode) << run.Transcript();
    EXPECT_EQ(sim::Windows().nextHandle, 0x200000u) << "no window was created";
    // Any message box or shown window fails the scenario, whatever its exit code.
    EXPECT_TRUE(run.Named("message_box").empty()) << run.Transcript();
    EXPECT_TRUE(run.Named("window_shown").empty()) << run.Transcript();
    // Existence is checked first so that a missing file gives one clear failure instead of an
    // attempt to read a file that is not there.
    for (const auto& [path, content] : s.files) {
      EXPECT_EQ(plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes, true) << path;
      if (plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes) EXPECT_EQ(machine().ReadFile(path), content) << path;
    }
    for (const std::string& path : s.absent)
      EXPECT_EQ(plat::FileAttributes(path.c_str()), plat::kInvalidAttributes) << path << " is not installed";
    // The scenario's own checks come last, after the common file checks.
    if (s.check) s.check(run);
  }
}

// The same package without /Q still shows its wizard: the quiet rules are the option's alone.
TEST_F(QuietInstall, WithoutTheOptionTheWizardAsksAsBefore) {
  // Without /Q the run must show a window, and the file lands in the /D= folder rather than in
  // kFolder.
  Scenario s{"wizard", Manifest(json::array({File("a.txt", "alpha")})), "/D=C:\\Given Folder", 0, {}, {}};
  WizardRun run = RunScenario(s);
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_FALSE(run.Named("window_shown").empty());
  EXPECT_EQ(machine().ReadFile("C:\\Given Folder\\a.txt"), "alpha") << "/D= is the folder page's folder";
}

// The log names each action on a line of its own, in order, and ends with the outcome.
TEST_F(QuietInstall, TheLogHasOneLinePerActionAndTheOutcome) {
  // old.txt goes to the Windows folder, where prepare puts an old copy, so its log line says
  // replaced where the others say created.
  json m = Manifest({File("tool.exe", "program"), File("readme.txt", "read me"), File("old.txt", "new")});
  m["files"][2]["destination"] = "windows";
  m["files"][0]["startMenu"] = {{"folders", "Tool"}, {"name", "Tool.lnk"}};
  m["files"][0]["run"] = {{"moment", "afterInstall"}};
  // The second entry is a DWORD; its log line stops at set, without the data, while the string
  // value's line gives it.
  m["registry"] = {{{"root", "HKCU"}, {"key", "Software\\Tool"}, {"name", "Version"}, {"data", "1.0"}},
                   {{"root", "HKCU"}, {"key", "Software\\Tool"}, {"name", "Runs"}, {"data", "3"}, {"dword", true}}};
  // #InstallDir# is replaced by the installation folder in both the file path and the value, as
  // the expected ini line shows.
  m["ini"] = {{{"file", "#InstallDir#\\tool.ini"}, {"section", "Main"}, {"key", "Folder"}, {"value", "#InstallDir#"}}};
  // The earlier log is far longer than the new one; if it were overwritten in place, its tail
  // would survive and the last line would not be the exit code.
  Scenario s{"log", m, "/LOG=\"C:\\Logs Here\\setup.log\" /Q", 0, {}, {}, [](TestMachine& machine) {
               machine.WriteFile("C:\\Logs Here\\setup.log", "an earlier log, longer than the new one will be\r\n" +
                                                                  std::string(4000, 'x'));
               machine.WriteFile("C:\\Windows\\old.txt", "old");
             }};
  WizardRun run = RunScenario(s);
  ASSERT_EQ(run.exitCode, 0) << run.Transcript();
  std::vector<std::string> lines = Lines(machine().ReadFile("C:\\Logs Here\\setup.log"));
  // Only these first lines have a fixed order: the folder question, then the files in manifest
  // order. The registry, ini, program and shortcut lines are only looked for somewhere in the log.
  std::vector<std::string> expected = {
      "question \"The installation folder does not exist. Do you want to create it?\": Yes",
      "file C:\\Apps\\Tool\\tool.exe: created",
      "file C:\\Apps\\Tool\\readme.txt: created",
      "file C:\\Windows\\old.txt: replaced",
  };
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  auto has = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has("registry HKEY_CURRENT_USER\\Software\\Tool value Version: set to 1.0")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("registry HKEY_CURRENT_USER\\Software\\Tool value Runs: set")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("ini C:\\Apps\\Tool\\tool.ini [Main] Folder: set to C:\\Apps\\Tool")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("program \"C:\\Apps\\Tool\\tool.exe\": started")) << ::testing::PrintToString(lines);
  bool shortcut = false;
  // The part of the shortcut's path before \Programs depends on the machine, so only the prefix
  // and the end of the line are checked.
  for (const std::string& line : lines)
    shortcut |= line.rfind("shortcut ", 0) == 0 && line.find("\\Programs\\Tool\\Tool.lnk to C:\\Apps\\Tool\\tool.exe: created") != std::string::npos;
  EXPECT_TRUE(shortcut) << ::testing::PrintToString(lines);
  // The outcome must be the very last line, which also catches any leftover text from the earlier
  // log.
  EXPECT_EQ(lines.back(), "exit code 0 (success)");
}

// A folder stands where a file goes: the installation stops there.
TEST_F(QuietInstall, TheLogOfAFailureNamesTheFileTheStatusAndTheExitCode) {
  json m = Manifest({File("a.bin", "a"), File("b.bin", "b"), File("c.bin", "c")});
  // Writing b.bin\inside.txt makes b.bin a folder, so installing the file b.bin fails after a.bin;
  // c.bin is never tried and gets no line.
  Scenario s{"failure", m, "/Q /LOG=C:\\setup.log", 22, {}, {},
             [](TestMachine& machine) { machine.WriteFile("C:\\Apps\\Tool\\b.bin\\inside.txt", "in the way"); }};
  WizardRun run = RunScenario(s);
  ASSERT_EQ(run.exitCode, 22) << run.Transcript();
  std::vector<std::string> lines = Lines(machine().ReadFile("C:\\setup.log"));
  std::vector<std::string> expected = {"file C:\\Apps\\Tool\\a.bin: created", "file C:\\Apps\\Tool\\b.bin: not installed",
                                       "status 22: ", "exit code 22"};
  ASSERT_EQ(lines.size(), expected.size()) << ::testing::PrintToString(lines);
  // Each line is compared by its prefix only, since the status text after "status 22: " is fixed
  // just in that it names b.bin.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i].substr(0, expected[i].size()), expected[i]) << lines[i];
  EXPECT_NE(lines[2].find("b.bin"), std::string::npos) << "the status names the file: " << lines[2];
}

TEST_F(QuietInstall, ALogThatCannotBeCreatedStopsTheRunBeforeAnythingIsInstalled) {
  // The log's folder does not exist, so the log cannot be opened; the run ends with -1 before any
  // file is written.
  Scenario s{"no log", Manifest(json::array({File("a.txt", "alpha")})), "/Q /LOG=\"C:\\No Such Folder\\setup.log\"", -1, {}, {}};
  WizardRun run = RunScenario(s);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(plat::FileAttributes("C:\\Apps\\Tool\\a.txt"), plat::kInvalidAttributes);
}

TEST(QuietAnswers, EveryBoxTakesItsDefaultButton) {
  // Each box type paired with the answer DefaultAnswer must give; 0x100 and 0x200 make the second
  // and the third button the default.
  struct Case {
    uint32_t type;
    int answer;
  } cases[] = {
      {plat::kMbOk, plat::kIdOk},
      {plat::kMbOk | 0x100, plat::kIdOk},  // a default beyond the buttons is the first
      {plat::kMbOkCancel, plat::kIdOk},
      {plat::kMbOkCancel | 0x100, plat::kIdCancel},
      {plat::kMbYesNo | plat::kMbIconQuestion, plat::kIdYes},
      {plat::kMbYesNo | plat::kMbIconQuestion | 0x100, plat::kIdNo},
      {plat::kMbYesNo | 0x200, plat::kIdYes},
      {plat::kMbYesNoCancel | 0x200, plat::kIdCancel},
      {plat::kMbRetryCancel, plat::kIdRetry},
      {plat::kMbRetryCancel | 0x100, plat::kIdCancel},
      {0x2, 3},       // abort, retry, ignore: Abort
      {0x2 | 0x200, 5},  // Ignore
      {0x7, plat::kIdOk},  // a box of no known kind is acknowledged
  };
  // std::hex shows a failing type in the same form as the flags are written.
  for (const Case& c : cases) EXPECT_EQ(DefaultAnswer(c.type), c.answer) << std::hex << c.type;
}

}  // namespace
