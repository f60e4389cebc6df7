// Programs and documents of the file list on the simulated machine: the moments and their
// conditions, "msiexec" for Windows Installer packages, the .NET Framework versions that make a
// prerequisite installer unnecessary, questions before running, waiting and deleting, the
// command-line limit, and documents opened by the shell or by their registered command.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "common/user_port.h"
#include "install/install_state.h"
#include "package/loader.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "scenario/loaded_setup.h"
#include "scenario/wizard_run.h"
#include "system/programs.h"

using nlohmann::json;

namespace {

// Trailing backslash included, so file paths are built as kFolder + relative path; the manifest's
// default folder and the expected working folders leave it off.
constexpr char kFolder[] = "C:\\Apps\\Tool\\";

// The source text starts with "MZ " followed by the path, so each entry has distinct content; the
// run object holds the run settings a test passes in, such as moment, parameters, wait,
// deleteAfter or framework.
json File(const std::string& path, json run) {
  return json{{"path", path}, {"source", {{"text", "MZ " + path}}}, {"run", run}};
}

// Every test package uses the same product, folder and three-page order, so only the file list
// varies between cases.
json Manifest(json files) {
  return json{{"product", "Tool"},
              {"defaultFolder", "C:\\Apps\\Tool"},
              {"files", files},
              {"pageOrder", {"welcome", "progress", "finish"}}};
}

// A path counts as present unless its attribute query returns the invalid-attributes value.
bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// The last component of a program's path in a command line (quoted or not), and of a path.
std::string NameOf(const std::string& path) {
  std::string p = path;
  // A quoted program is the text between the first quote and the next one; otherwise it is
  // everything before the first space. For example, "\"msiexec\" /i ..." gives msiexec and
  // "C:\\Demo\\bare.exe -open x" gives bare.exe.
  if (!p.empty() && p[0] == '"') p = p.substr(1, p.find('"', 1) - 1);
  else p = p.substr(0, p.find(' '));
  // With no backslash the whole program text is the name.
  size_t cut = p.find_last_of('\\');
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Each match is converted from ordered_json to json by dumping and parsing, so tests can compare
// it with plain json values.
std::vector<json> EventsNamed(const std::vector<nlohmann::ordered_json>& events, const std::string& name) {
  std::vector<json> found;
  for (const auto& e : events)
    if (e["event"] == name) found.push_back(json::parse(e.dump()));
  return found;
}

// The names of the programs started and documents opened, in order.
std::vector<std::string> Started(const std::vector<nlohmann::ordered_json>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) {
    // A started program is listed by the name in its command line; for a Windows Installer package
    // that name is msiexec, not the package.
    if (e["event"] == "program_started") names.push_back(NameOf(e["command_line"].get<std::string>()));
    // Opened documents carry an "open " prefix so they cannot be confused with a program of the
    // same name.
    if (e["event"] == "document_opened") names.push_back("open " + NameOf(e["path"].get<std::string>()));
  }
  return names;
}

// Opens or creates the key with full access and writes the bytes as given. String callers append
// '\0' themselves. A failed ASSERT here returns only from this helper, not from the calling test.
void SetValue(uint32_t root, const std::string& key, const char* name, uint32_t type, const std::string& data) {
  plat::RegistryKey k;
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(root), key.c_str(), plat::kKeyAllAccess, &k, nullptr), 0u) << key;
  ASSERT_EQ(plat::RegistrySetValue(k, name, type, data.data(), static_cast<uint32_t>(data.size())), 0u);
  plat::RegistryCloseKey(k);
}

void SetDword(const std::string& key, const char* name, uint32_t value) {
  // The four bytes are taken straight from the integer's memory, in host byte order.
  SetValue(plat::kHkeyLocalMachine, key, name, plat::kRegDword, std::string(reinterpret_cast<const char*>(&value), 4));
}

// A setup file loaded on a fresh machine as the installer loads it, with its files in place.
class LoadedPrograms : public WizardTest {
 protected:
  // Frees the package, clears the install state and drops the user port, so the next test starts
  // without anything left from this one.
  ~LoadedPrograms() override {
    FreePackage();
    ResetInstallState();
    SetUserPort(nullptr);
  }

  // The manifest must build without error, and a new machine is created from the preset,
  // optionally edited, before the setup is loaded into kFolder. Entries marked "missing" are then
  // left absent, while every other entry gets a program file written at its destination.
  void Load(json files, const std::string& preset = "10", void (*edit)(json&) = nullptr) {
    json manifest = Manifest(files);
    ASSERT_EQ(Build(manifest), "") << manifest.dump(2);
    TestMachine& m = NewMachine(preset, edit);
    ASSERT_EQ(LoadSetupOnMachine(m, testpkg::ReadSetupFile(setup()).bytes, kFolder), kLoadOk);
    for (const json& f : files)
      if (!f.value("missing", false)) m.WriteFile(kFolder + f["path"].get<std::string>(), "MZ program");
  }

  // Returns only the events after index *seen and moves *seen to the current count, so calls in a
  // loop each see one case's events. *seen must not exceed the number of events.
  std::vector<std::string> StartedSince(size_t* seen) {
    auto events = machine().Events();
    std::vector<nlohmann::ordered_json> fresh(events.begin() + static_cast<long>(*seen), events.end());
    *seen = events.size();
    return Started(fresh);
  }
};

// ---- moments ----

TEST_F(LoadedPrograms, EachMomentRunsItsEntriesOnlyWhenItsConditionHolds) {
  // One entry for each moment name and mark, plus a numeric moment 5. The cases below show the
  // names map to moments 1 through 4 in the order afterInstall, finishPage, exit, onRequest.
  Load(json::array({
      File("m1.exe", {{"moment", "afterInstall"}}),
      File("m1r.exe", {{"moment", "afterInstall"}, {"afterRestart", true}}),
      File("m1.txt", {{"moment", "afterInstall"}, {"document", true}}),
      File("m2.exe", {{"moment", "finishPage"}}),
      File("m2r.exe", {{"moment", "finishPage"}, {"afterRestart", true}}),
      File("m3.exe", {{"moment", "exit"}}),
      File("m4.exe", {{"moment", "onRequest"}}),
      File("m4.txt", {{"moment", "onRequest"}, {"document", true}}),
      File("m5.exe", {{"moment", 5}}),
  }));
  using V = std::vector<std::string>;
  // afterInstall is true for the installing run and false for the run after the restart;
  // restartNeeded sets the restart state before the call.
  struct Case {
    const char* what;
    int moment, kind;
    bool afterInstall, restartNeeded;
    V started;
  } cases[] = {
      {"moment 1", 1, kRunAllKinds, true, false, {"m1.exe", "m1r.exe", "open m1.txt"}},
      {"moment 1, programs only", 1, kRunProgramsOnly, true, false, {"m1.exe", "m1r.exe"}},
      {"moment 1, documents only", 1, kRunDocumentsOnly, true, false, {"open m1.txt"}},
      {"moment 1 with a restart needed leaves its after-restart entry", 1, kRunAllKinds, true, true, {"m1.exe", "open m1.txt"}},
      {"moment 1 in the run after the restart: only the after-restart entry", 1, kRunAllKinds, false, false, {"m1r.exe"}},
      {"moment 2 with a restart needed", 2, kRunAllKinds, true, true, {"m2.exe"}},
      {"moment 2 in the run after the restart", 2, kRunAllKinds, false, false, {"m2r.exe"}},
      {"moment 3", 3, kRunAllKinds, true, false, {"m3.exe"}},
      {"moment 3 waits for the restart", 3, kRunAllKinds, true, true, {}},
      {"moment 3 in the run after the restart", 3, kRunAllKinds, false, false, {"m3.exe"}},
      {"moment 4 programs", 4, kRunProgramsOnly, true, false, {"m4.exe"}},
      {"moment 4 programs wait for the restart", 4, kRunProgramsOnly, true, true, {}},
      {"moment 4 documents open whatever the restart", 4, kRunDocumentsOnly, true, true, {"open m4.txt"}},
      {"moment 5 is never run", 5, kRunAllKinds, true, false, {}},
  };
  // Counting starts after the load, so only events caused by RunProgramsAt are checked.
  size_t seen = machine().Events().size();
  for (const Case& c : cases) {
    // The restart state is set on each pass, so one case's state never carries into the next.
    g_run.restartState = c.restartNeeded ? kRestartNeeded : kRestartNone;
    RunProgramsAt(c.moment, c.kind, c.afterInstall);
    EXPECT_EQ(StartedSince(&seen), c.started) << c.what;
  }
  // The restart state is cleared first, so the empty result of the preview check is down to
  // preview mode alone.
  g_run.restartState = kRestartNone;
  g_run.previewMode = true;
  RunProgramsAt(1, kRunAllKinds, true);
  EXPECT_EQ(StartedSince(&seen), V{}) << "nothing runs in preview mode";
}

TEST_F(LoadedPrograms, ProgramsAreDueAfterTheRestartForAfterRestartEntriesAndTheExitMoment) {
  struct Case {
    const char* what;
    json run;
    bool due;
  } cases[] = {
      {"a moment-1 entry without the after-restart mark", {{"moment", "afterInstall"}}, false},
      {"a moment-1 entry marked to run after the restart", {{"moment", "afterInstall"}, {"afterRestart", true}}, true},
      {"a moment-2 entry marked to run after the restart", {{"moment", "finishPage"}, {"afterRestart", true}}, true},
      {"a marked prerequisite whose framework is present",
       {{"moment", "afterInstall"}, {"afterRestart", true}, {"framework", "2.0"}}, false},
      {"a marked prerequisite whose framework is missing",
       {{"moment", "afterInstall"}, {"afterRestart", true}, {"framework", "3.5"}}, true},
      {"a moment-3 entry", {{"moment", "exit"}}, true},
      {"a moment-4 entry, which never runs after the restart", {{"moment", "onRequest"}}, false},
      {"an entry that is never run", {{"moment", "never"}}, false},
  };
  for (const Case& c : cases) {
    Load(json::array({File("tool.exe", c.run)}));
    // Written after Load because each Load creates a new machine; it marks 2.0 present while
    // leaving 3.5 missing.
    SetDword("Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", "Install", 1);
    EXPECT_EQ(ProgramsDueAfterRestart(), c.due) << c.what;
    // The package is freed before the next case loads its own.
    FreePackage();
  }
}

// ---- the programs' command lines ----

TEST_F(LoadedPrograms, WindowsInstallerPackagesGoToMsiexecAndArgumentsAreExpanded) {
  Load(json::array({
      File("setup.msi", {{"moment", "afterInstall"}, {"parameters", "/qb"}}),
      File("plain.msi", {{"moment", "afterInstall"}}),
      File("UPPER.MSI", {{"moment", "afterInstall"}}),
      File("tool.exe", {{"moment", "afterInstall"}, {"parameters", "--home \"#InstallDir#\""}}),
      File("bare.exe", {{"moment", "afterInstall"}}),
  }));
  // Moment 1, all kinds, installing run: all five entries are due.
  RunProgramsAt(1, kRunAllKinds, true);
  auto started = EventsNamed(machine().Events(), "program_started");
  std::vector<std::string> lines;
  for (const json& e : started) lines.push_back(e["command_line"]);
  // Packages ending in .msi, in either case, go to msiexec /i with the quoted path. Parameters
  // follow after one space, #InstallDir# becomes the folder without its trailing backslash, and an
  // entry without parameters has no trailing space.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "\"msiexec\" /i \"C:\\Apps\\Tool\\setup.msi\" /qb",
                       "\"msiexec\" /i \"C:\\Apps\\Tool\\plain.msi\"",
                       "\"msiexec\" /i \"C:\\Apps\\Tool\\UPPER.MSI\"",
                       "\"C:\\Apps\\Tool\\tool.exe\" --home \"C:\\Apps\\Tool\"",
                       "\"C:\\Apps\\Tool\\bare.exe\"",
                   }));
  // Every program starts in the installation folder, written without its trailing backslash.
  for (const json& e : started) EXPECT_EQ(e["folder"], "C:\\Apps\\Tool") << e.dump();
}

TEST_F(LoadedPrograms, ACommandLineLongerThan519CharactersIsRefused) {
  Load(json::array({File("tool.exe", {{"moment", "never"}})}));
  const std::string program = "C:\\Apps\\Tool\\tool.exe";  // 21 characters, 23 quoted
  struct Case {
    size_t arguments;
    bool started;
  } cases[] = {{0, true}, {519 - 24, true}, {519 - 23, false}, {2000, false}};
  size_t seen = machine().Events().size();
  for (const Case& c : cases) {
    std::string arguments(c.arguments, 'a');
    // The third argument is the wait flag; the return value says whether the program was started,
    // and the event count must agree with it.
    EXPECT_EQ(RunProgram(program.c_str(), arguments.c_str(), false), c.started) << c.arguments;
    EXPECT_EQ(StartedSince(&seen).size(), c.started ? 1u : 0u) << c.arguments;
  }
}

TEST_F(LoadedPrograms, AProgramThatDoesNotExistIsSkipped) {
  Load(json::array({
      File("gone.exe", {{"moment", "afterInstall"}}),
      File("there.exe", {{"moment", "afterInstall"}}),
  }));
  // Removed after Load wrote it, so the entry points at nothing when its moment comes.
  plat::DeletePath("C:\\Apps\\Tool\\gone.exe");
  RunProgramsAt(1, kRunAllKinds, true);
  EXPECT_EQ(Started(machine().Events()), (std::vector<std::string>{"there.exe"}));
  // Skipping the missing program leaves the install status at 0, the value it has after a
  // successful run.
  EXPECT_EQ(g_run.installStatus, 0);
}

// ---- waiting and deleting ----

struct PortCalls {
  std::vector<std::string> calls;
};
// The port's lambdas capture nothing, so they reach the test's record through this global.
PortCalls* g_calls;

TEST_F(LoadedPrograms, WaitingKeepsTheMessagesFlowingWithTheButtonBarDisabled) {
  // The simulated program exits with code 3 after running for 1000 ms.
  Load(json::array({File("tool.exe", {{"moment", "never"}})}), "10", [](json& m) {
    m["programs"] = {{{"path", "C:\\Apps\\Tool\\tool.exe"}, {"exit_code", 3}, {"runs_ms", 1000}}};
  });
  PortCalls calls;
  g_calls = &calls;
  // Positional fields: three no-ops, then a pump recorder that notes the wait flag, then an enable
  // recorder, then two nulls. The port is static so it outlives the call that uses it.
  static const UserPort port = {
      [](const char*, uint32_t) { return 0; }, [](uint32_t) {}, [](const char*) {},
      [](bool wait) { g_calls->calls.push_back(wait ? "pump and wait" : "pump"); },
      [](bool enable) { g_calls->calls.push_back(enable ? "enable" : "disable"); }, nullptr, nullptr};
  SetUserPort(&port);
  const uint32_t before = plat::TickCount();
  ASSERT_TRUE(RunProgram("C:\\Apps\\Tool\\tool.exe", "", true));
  EXPECT_GE(plat::TickCount() - before, 1000u) << "returns only after the program ended";
  // At least a disable, an enable and two pumps in between.
  ASSERT_GE(calls.calls.size(), 4u);
  EXPECT_EQ(calls.calls.front(), "disable");
  EXPECT_EQ(calls.calls.back(), "enable");
  for (size_t i = 1; i + 1 < calls.calls.size(); ++i) EXPECT_EQ(calls.calls[i], "pump") << "never a waiting pump";
  // A 1000 ms run with one pump every 200 ms gives about five pumps; six allows for timing slack.
  EXPECT_LE(calls.calls.size() - 2, 6u) << "one pump every 200 ms";
  auto started = EventsNamed(machine().Events(), "program_started");
  ASSERT_EQ(started.size(), 1u);
  // The start event records that the program was waited for.
  EXPECT_EQ(started[0]["waited"], true);

  calls.calls.clear();
  ASSERT_TRUE(RunProgram("C:\\Apps\\Tool\\tool.exe", "", false));
  // Without the wait flag the port is never called, not even to disable the buttons.
  EXPECT_TRUE(calls.calls.empty()) << "no wait without the wait flag";
}

// A program whose own exit code is 259, the value that also means "still running", ends the wait
// when it ends.
TEST_F(LoadedPrograms, AProgramExitingWith259EndsTheWait) {
  Load(json::array({File("tool.exe", {{"moment", "never"}})}), "10", [](json& m) {
    // The program ends with 259 after 400 ms.
    m["programs"] = {{{"path", "C:\\Apps\\Tool\\tool.exe"}, {"exit_code", 259}, {"runs_ms", 400}}};
  });
  const uint32_t before = plat::TickCount();
  ASSERT_TRUE(RunProgram("C:\\Apps\\Tool\\tool.exe", "", true));
  // An upper bound well above the 400 ms run shows the wait ended when the program did.
  EXPECT_LT(plat::TickCount() - before, 5000u);
  auto started = EventsNamed(machine().Events(), "program_started");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["exit_code"], 259);
}

TEST_F(LoadedPrograms, AWaitedProgramIsDeletedAfterItEndedWhenItAsks) {
  Load(json::array({
      File("once.exe", {{"moment", "afterInstall"}, {"wait", true}, {"deleteAfter", true}}),
      File("kept.exe", {{"moment", "afterInstall"}, {"wait", true}}),
  }), "10", [](json& m) {
    // While it runs for 600 ms, once.exe writes once.log, which shows it finished before the
    // deletion.
    m["programs"] = {{{"path", "C:\\Apps\\Tool\\once.exe"}, {"runs_ms", 600},
                      {"writes", {{{"path", "C:\\Apps\\Tool\\once.log"}, {"text", "ran"}}}}}};
  });
  RunProgramsAt(1, kRunAllKinds, true);
  EXPECT_EQ(Started(machine().Events()), (std::vector<std::string>{"once.exe", "kept.exe"}));
  EXPECT_EQ(machine().ReadFile("C:\\Apps\\Tool\\once.log"), "ran") << "the program ran to its end first";
  EXPECT_FALSE(Exists("C:\\Apps\\Tool\\once.exe"));
  // kept.exe was also waited for but has no deleteAfter mark, so it stays.
  EXPECT_TRUE(Exists("C:\\Apps\\Tool\\kept.exe"));
}

// ---- prerequisites ----

TEST_F(LoadedPrograms, APrerequisiteIsSkippedAndDeletedWhenItsFrameworkIsPresent) {
  // Shared prefix of the version keys checked for frameworks 1.1 and later.
  const std::string ndp = "Software\\Microsoft\\NET Framework Setup\\NDP\\";
  struct Case {
    const char* framework;
    std::vector<std::pair<std::string, std::string>> installValues;  // key, value name
    std::string version;  // "Version" text in the v4 key of the first install value
    bool present;
  } cases[] = {
      {"1.0", {{"Software\\Microsoft\\.NETFramework\\policy\\v1.0", "Install"}}, "", true},
      {"1.1", {{ndp + "v1.1.4322", "Install"}}, "", true},
      {"2.0", {{ndp + "v2.0.50727", "Install"}}, "", true},
      {"2.0", {{ndp + "v3.5", "Install"}}, "", false},
      {"3.0", {{ndp + "v3.0\\Setup", "InstallSuccess"}}, "", true},
      {"3.0", {{ndp + "v3.0\\Setup", "Install"}}, "", false},
      {"3.5", {{ndp + "v3.5", "Install"}}, "", true},
      {"4.0", {{ndp + "v4\\Full", "Install"}}, "", true},
      {"4.0", {{ndp + "v4\\Client", "Install"}}, "", true},
      {"4.0", {}, "", false},
      {"4.5", {{ndp + "v4\\Full", "Install"}}, "4.5.50709", true},
      {"4.5", {{ndp + "v4\\Full", "Install"}}, "4.8.04084", true},
      {"4.5", {{ndp + "v4\\Full", "Install"}}, "4.0.30319", false},
      {"4.5", {{ndp + "v4\\Client", "Install"}}, "4.5.51209", true},
      {"4.5", {{ndp + "v4\\Full", "Install"}}, "", false},
  };
  for (const Case& c : cases) {
    std::string what = std::string(c.framework) + (c.installValues.empty() ? "" : " with " + c.installValues[0].first +
                                                                                   " " + c.installValues[0].second);
    what += c.version.empty() ? "" : " " + c.version;
    Load(json::array({
        File("dotnet.exe", {{"moment", "afterInstall"}, {"framework", c.framework}, {"wait", true}, {"deleteAfter", true}}),
    }));
    // The Version string goes into the same key as the install value and includes its terminating
    // '\0'.
    for (const auto& [key, name] : c.installValues) {
      SetDword(key, name.c_str(), 1);
      if (!c.version.empty()) SetValue(plat::kHkeyLocalMachine, key, "Version", plat::kRegSz, c.version + '\0');
    }
    RunProgramsAt(1, kRunAllKinds, true);
    // A present framework means the prerequisite is not started.
    EXPECT_EQ(Started(machine().Events()).size(), c.present ? 0u : 1u) << what;
    EXPECT_FALSE(Exists("C:\\Apps\\Tool\\dotnet.exe")) << what << ": deleted, run or not";
    FreePackage();
  }
  // Out-of-range indexes, negative or too large, report the framework absent.
  for (int index : {-1, 7, 100}) EXPECT_FALSE(IsFrameworkPresent(index)) << index;
}

// ---- documents ----

TEST_F(LoadedPrograms, DocumentsOpenWithTheShellOrElseTheCommandRegisteredForTheirExtension) {
  Load(json::array({File("readme.txt", {{"moment", "never"}})}));
  // Four registered types: .dmo with a quoted %1, .pct with an unquoted %1, .bare with no
  // placeholder, and .lost with a type name but no command.
  SetValue(plat::kHkeyClassesRoot, ".dmo", nullptr, plat::kRegSz, std::string("demofile") + '\0');
  SetValue(plat::kHkeyClassesRoot, "demofile\\shell\\open\\command", nullptr, plat::kRegSz,
           std::string("C:\\Demo\\viewer.exe /view \"%1\" /x") + '\0');
  SetValue(plat::kHkeyClassesRoot, ".pct", nullptr, plat::kRegSz, std::string("pctfile") + '\0');
  SetValue(plat::kHkeyClassesRoot, "pctfile\\shell\\open\\command", nullptr, plat::kRegSz,
           std::string("C:\\Demo\\viewer.exe %1 /p") + '\0');
  SetValue(plat::kHkeyClassesRoot, ".bare", nullptr, plat::kRegSz, std::string("barefile") + '\0');
  SetValue(plat::kHkeyClassesRoot, "barefile\\shell\\open\\command", nullptr, plat::kRegSz,
           std::string("C:\\Demo\\bare.exe -open") + '\0');
  SetValue(plat::kHkeyClassesRoot, ".lost", nullptr, plat::kRegSz, std::string("lostfile") + '\0');
  machine().WriteFile("C:\\Docs\\a.dmo", "demo");
  // The extension is passed to OpenDocument separately, so this file without one can be paired
  // with any registered type to make the shell fail and the fallback run.
  machine().WriteFile("C:\\Docs\\plain", "no extension: the shell has nothing for it");
  machine().WriteFile("C:\\Demo\\viewer.exe", "MZ viewer");
  machine().WriteFile("C:\\Demo\\bare.exe", "MZ bare");
  struct Case {
    const char* what;
    const char* target;
    const char* extension;
    bool shellOpens;
    const char* folder;       // the working folder the shell was given, null for none
    const char* commandLine;  // the registered command started when the shell could not, null for none
  } cases[] = {
      {"the shell opens a text file", "C:\\Apps\\Tool\\readme.txt", ".txt", true, "C:\\Apps\\Tool", nullptr},
      {"the shell opens a file of a registered type", "C:\\Docs\\a.dmo", ".dmo", true, "C:\\Docs", nullptr},
      {"a quoted placeholder gives way to the unquoted path, the rest is dropped", "C:\\Docs\\plain", ".dmo", false,
       "C:\\Docs", "C:\\Demo\\viewer.exe /view C:\\Docs\\plain"},
      {"an unquoted placeholder likewise", "C:\\Docs\\plain", ".pct", false, "C:\\Docs",
       "C:\\Demo\\viewer.exe C:\\Docs\\plain"},
      {"a command without a placeholder gets the path at its end", "C:\\Docs\\plain", ".bare", false, "C:\\Docs",
       "C:\\Demo\\bare.exe -open C:\\Docs\\plain"},
      {"a type without a command", "C:\\Docs\\plain", ".lost", false, "C:\\Docs", nullptr},
      {"an extension nobody registered", "C:\\Docs\\plain", ".none", false, "C:\\Docs", nullptr},
      {"a web address is opened without a working folder", "https://example.com/guide", ".none", true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    size_t before = machine().Events().size();
    OpenDocument(c.target, c.extension);
    auto events = machine().Events();
    std::vector<nlohmann::ordered_json> fresh(events.begin() + static_cast<long>(before), events.end());
    std::string what = c.what;
    for (const auto& e : fresh) what += "\n" + e.dump();
    auto opened = EventsNamed(fresh, "document_opened");
    // Exactly one document_opened event is recorded whether or not the shell could open the
    // target.
    ASSERT_EQ(opened.size(), 1u) << what;
    // The document_opened event carries a command line only when the shell opened the target.
    EXPECT_EQ(opened[0].contains("command_line"), c.shellOpens) << what;
    // The working folder is the target's parent without its trailing backslash; a web address gets
    // none.
    EXPECT_EQ(opened[0].value("folder", "(none)"), c.folder ? c.folder : "(none)") << what;
    auto started = EventsNamed(fresh, "program_started");
    if (c.commandLine) {
      ASSERT_EQ(started.size(), 1u) << what;
      EXPECT_EQ(started[0]["command_line"], c.commandLine) << what;
    } else {
      EXPECT_TRUE(started.empty()) << what;
    }
  }
}

// ---- whole runs ----

class Programs : public WizardTest {};

TEST_F(Programs, TheEndOfTheRunStartsItsProgramsUnlessARestartIsNeededOrTheUserSaidNo) {
  struct Case {
    const char* what;
    std::string commandLine;
    bool restart;
    std::vector<std::string> started;
  } cases[] = {
      {"at exit: moment 3, then the chosen moment-4 program", "", false, {"first.exe", "chosen.exe"}},
      {"option N clears the choice", "/N", false, {"first.exe"}},
      {"a needed restart leaves them to the run after it", "", true, {}},
  };
  // Each case creates a new machine, so starts from earlier cases never show up in its events.
  for (const Case& c : cases) {
    NewMachine("10");
    json manifest = Manifest(json::array({
        File("chosen.exe", {{"moment", "onRequest"}}),
        File("first.exe", {{"moment", "exit"}}),
    }));
    // Only this case adds finish-page string 9. With it the run ends with exit code -2 and starts
    // nothing.
    if (c.restart) manifest["strings"] = {{"finish", {{"9", "Windows must restart."}}}};
    // The run has no scripted actions and passes the case's command line, which is empty or /N.
    WizardRun run = Run(manifest, {}, c.commandLine);
    EXPECT_EQ(Started(run.events), c.started) << c.what << "\n" << run.Transcript();
    // -2 marks the run that leaves its programs for after the restart; the others end with 0.
    EXPECT_EQ(run.exitCode, c.restart ? -2 : 0) << c.what;
  }
}

TEST_F(Programs, AQuestionBeforeRunningNamesTheFileAndNoSkipsIt) {
  struct Case {
    std::string answer;
    bool document;
    bool started;
  } cases[] = {{"yes", false, true}, {"no", false, false}, {"yes", true, true}, {"no", true, false}};
  for (const Case& c : cases) {
    NewMachine("10");
    json file = File(c.document ? "docs\\guide.txt" : "bin\\tool.exe",
                     {{"moment", "afterInstall"}, {"ask", true}, {"document", c.document}});
    // The first question is whether the installation folder may be created.
    WizardRun run = Run(Manifest(json::array({file})), {"next", "answer yes", "answer " + c.answer});
    // The question names only the file, not its folder, and says "view" for a document and "run"
    // for a program.
    const std::string question = c.document ? "Do you want to view guide.txt?" : "Do you want to run tool.exe?";
    auto texts = run.MessageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), question), texts.end()) << run.Transcript();
    EXPECT_EQ(Started(run.events).size(), c.started ? 1u : 0u) << c.answer << " " << c.document << "\n"
                                                               << run.Transcript();
    // Answering no to the run question still leaves a successful installation.
    EXPECT_EQ(run.exitCode, 0);
  }
}

TEST_F(Programs, AProgramMissingAtItsMomentDoesNotStopTheInstallation) {
  NewMachine("10");
  json missing = File("elsewhere.exe", {{"moment", "afterInstall"}});
  missing["flags"] = {"inSourceFolder"};  // never installed: nothing is at its destination
  // The finishPage entry still runs after the afterInstall entry could not.
  WizardRun run = Run(Manifest(json::array({missing, File("tool.exe", {{"moment", "finishPage"}})})), {});
  EXPECT_EQ(Started(run.events), (std::vector<std::string>{"tool.exe"})) << run.Transcript();
  EXPECT_EQ(run.exitCode, 0) << "the installation succeeded";
}

TEST_F(Programs, TheFinishPageButtonOpensTheChosenDocumentsEachTimeItIsPressed) {
  NewMachine("10");
  json manifest = Manifest(json::array({
      File("guide.txt", {{"moment", "onRequest"}, {"document", true}}),
      File("tool.exe", {{"moment", "onRequest"}}),
  }));
  // The finishButton language flag and finish string 6 put the button on the finish page; the
  // clicks target control 1014.
  manifest["languages"] = json::array({json{{"name", "English"}, {"flags", {"finishButton"}}}});
  manifest["strings"] = {{"finish", {{"6", "Open the guide"}}}};
  // /N clears the moment-4 choice, so tool.exe is never started, yet each click opens the guide
  // again.
  WizardRun run = Run(manifest, {"next", "click 1014", "click 1014", "next"}, "/N");
  EXPECT_EQ(Started(run.events), (std::vector<std::string>{"open guide.txt", "open guide.txt"})) << run.Transcript();
}

}  // namespace

// The screen saver the installation placed is handed to the system's installer at the end of a
// successful run, not in a cancelled one.
TEST_F(Programs, TheScreenSaverIsOfferedAfterASuccessfulRun) {
  // The saver entry has no run object; its screenSaver flag alone leads to the rundll32 start.
  json saver = {{"source", {{"text", "saver"}}}, {"path", "Nice.scr"}, {"flags", {"screenSaver"}}};
  NewMachine("10");
  WizardRun run = Run(Manifest(json::array({saver})), {});
  ASSERT_EQ(run.exitCode, 0) << run.Transcript();
  std::vector<std::string> lines;
  for (const auto& e : run.events)
    if (e["event"] == "program_started") lines.push_back(e["command_line"]);
  // The system's screen-saver installer gets the saver's full installed path, unquoted.
  EXPECT_EQ(lines, (std::vector<std::string>{"rundll32 desk.cpl,InstallScreenSaver C:\\Apps\\Tool\\Nice.scr"}));

  NewMachine("10");
  // Cancelling and confirming with yes ends the run unsuccessfully, and no program may start.
  run = Run(Manifest(json::array({saver})), {"cancel", "answer yes"});
  EXPECT_NE(run.exitCode, 0) << "cancelled: " << run.Transcript();
  for (const auto& e : run.events) EXPECT_NE(e["event"], "program_started") << run.Transcript();
}
