// The removal of an earlier installation before a new one copies its files: the registered
// uninstall command split into program and arguments, the options an old uninstaller is given
// (by its dialog 109), the wait for it and the deletion of its file, the other languages'
// installations, and the display flags that ask for all this in a whole run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_state.h"
#include "install/install_state.h"
#include "package/loader.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "scenario/loaded_setup.h"
#include "scenario/pe_fixture.h"
#include "scenario/wizard_run.h"
#include "system/previous_installation.h"
#include "system/system_lists.h"

using nlohmann::json;

namespace {

// One uninstaller path per language product, Tool, Werkzeug and Outil, paired in the uninstallers
// table below. Each sits in its own folder, so each leaves its own removed.txt.
constexpr char kOldUninstaller[] = "C:\\Old Tool\\uninstall.exe";
constexpr char kOtherUninstaller[] = "C:\\Old Werkzeug\\uninstall.exe";
constexpr char kThirdUninstaller[] = "C:\\Old Outil\\uninstall.exe";

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// Program files: one of our uninstallers (dialog 109), another program with only a version
// record, and a file that is no program image at all.
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
// An image whose single resource is dialog 109, holding 24 zero bytes. The expectations give such
// a program /X, while ForeignUninstaller, which has only a version resource, never gets it.
std::string OurUninstaller() {
  pe_fixture::Options options;
  options.resourceType = 5;  // RT_DIALOG
  options.resourceName = 109;
  return Bytes(pe_fixture::BuildPe(std::vector<uint8_t>(24, 0), 0x0409, options));
}
std::string ForeignUninstaller() {
  return Bytes(pe_fixture::BuildPe(pe_fixture::NodeBytes(pe_fixture::VersionInfo(1, 0, 0x0409, 1252))));
}
// Starts with MZ but has no PE header; the expectations treat such a file like one of ours.
const std::string kNoImage = "MZ not a program image";

bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

// Stores the command as UninstallString under the product's key below kUninstallParent in the
// given root; the stored size includes the terminating NUL.
void SetCommand(uint32_t root, const std::string& product, const std::string& command, uint32_t type = plat::kRegSz) {
  plat::RegistryKey key;
  std::string path = std::string(kUninstallParent) + product;
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(root), path.c_str(), plat::kKeyAllAccess, &key, nullptr), 0u);
  std::string data = command + '\0';
  ASSERT_EQ(plat::RegistrySetValue(key, kUninstallString, type, data.data(), static_cast<uint32_t>(data.size())), 0u);
  plat::RegistryCloseKey(key);
}

// The old uninstallers are programs the machine describes: each runs for a while and leaves a
// note when it ends.
void DescribeUninstallers(json& m) {
  m["programs"] = json::array();
  for (const char* path : {kOldUninstaller, kOtherUninstaller, kThirdUninstaller}) {
    // The note goes beside the program, as C:\Old Tool\removed.txt. Reading it back shows the
    // uninstaller ran, and the 700 ms run time lets the tests check that the caller waited.
    std::string note = std::string(path).substr(0, std::string(path).rfind('\\')) + "\\removed.txt";
    m["programs"].push_back({{"path", path}, {"exit_code", 0}, {"runs_ms", 700}, {"writes", {{{"path", note}, {"text", "removed"}}}}});
  }
}

void DescribeUninstallersInUse(json& m) {
  DescribeUninstallers(m);
  // The first uninstaller's file is reported as in use, so every attempt to delete it fails.
  m["in_use"] = {kOldUninstaller};
}

std::vector<json> Started(const std::vector<nlohmann::ordered_json>& events) {
  std::vector<json> started;
  // Dumping and reparsing turns ordered_json into json, so the results compare directly with json
  // values.
  for (const auto& e : events)
    if (e["event"] == "program_started") started.push_back(json::parse(e.dump()));
  return started;
}

std::vector<std::string> CommandLines(const std::vector<nlohmann::ordered_json>& events) {
  std::vector<std::string> lines;
  for (const json& e : Started(events)) lines.push_back(e["command_line"]);
  return lines;
}

// The uninstaller comes first in a manifest's files. ALanguageWithoutAnUninstallerFirst shows that
// with another file first, no earlier installation is found.
json Uninstaller() { return json{{"path", "uninstall.exe"}, {"uninstaller", true}}; }
json Tool() { return json{{"path", "tool.exe"}, {"source", {{"text", "tool"}}}}; }

// A package whose languages install an uninstaller first and register for removal under their
// own product names.
json Manifest(const std::vector<std::string>& products, json displayFlags = json::array()) {
  // Each language uses its own name as its product, and the first language's product is also the
  // package's product.
  json languages = json::array();
  for (const std::string& p : products) languages.push_back({{"name", p}, {"product", p}});
  return json{{"product", products[0]},
              {"defaultFolder", "C:\\Apps\\Tool"},
              {"uninstaller", {{"text", "uninstaller image"}}},
              {"flags", {"folderEditable", "registerUninstall"}},
              {"files", {Uninstaller(), Tool()}},
              {"display", {{"flags", displayFlags}}},
              {"pageOrder", {"welcome", "progress", "finish"}},
              {"languages", languages}};
}

class PreviousInstallation : public WizardTest {
 protected:
  // Frees the package and resets the install state after every test, so the next Load starts
  // clean.
  ~PreviousInstallation() override {
    FreePackage();
    ResetInstallState();
  }

  // Builds the package, opens a new machine on preset "10" described by edit, and loads setup
  // targeting C:\Apps\Tool\. The case loops call it once per case, so no registration or file
  // carries over between cases.
  void Load(const json& manifest, void (*edit)(json&) = DescribeUninstallers) {
    ASSERT_EQ(Build(manifest), "") << manifest.dump(2);
    TestMachine& m = NewMachine("10", edit);
    ASSERT_EQ(LoadSetupOnMachine(m, testpkg::ReadSetupFile(setup()).bytes, "C:\\Apps\\Tool\\"), kLoadOk);
  }
};

// ---- the registered command ----

TEST(UninstallCommand, SplitsIntoProgramAndOwnArguments) {
  // The rows give the rules. A quoted path ends at its closing quote, or at the end if none
  // follows; the spaces after it are skipped, but trailing spaces stay in the arguments. An
  // unquoted command that names an existing file is kept whole. Otherwise it is split after the
  // first .exe or .EXE followed by a space, so Uninst.Exe, .exe with no space after it, or no .exe
  // at all leave it whole. An empty command or a lone quote gives an empty path.
  TestMachine machine;
  machine.WriteFile("C:\\Old Tool\\remove it", "MZ");
  machine.WriteFile("C:\\Old Tool\\my.exe tools\\un.exe", "MZ");
  machine.WriteFile("C:\\Old Tool\\uninstall.exe", "MZ");
  struct Case {
    const char* command;
    const char* path;
    const char* arguments;
  } cases[] = {
      {"\"C:\\Old Tool\\uninstall.exe\"", "C:\\Old Tool\\uninstall.exe", ""},
      {"\"C:\\Old Tool\\gone.exe\"", "C:\\Old Tool\\gone.exe", ""},
      {"\"C:\\Old Tool\\uninstall.exe\" /u", "C:\\Old Tool\\uninstall.exe", "/u"},
      {"\"C:\\Old Tool\\uninstall.exe\"   /u  x ", "C:\\Old Tool\\uninstall.exe", "/u  x "},
      {"\"C:\\Old Tool\\uninstall.exe\"/u", "C:\\Old Tool\\uninstall.exe", "/u"},
      {"\"C:\\Old Tool\\uninstall.exe", "C:\\Old Tool\\uninstall.exe", ""},
      {"C:\\Old Tool\\uninstall.exe", "C:\\Old Tool\\uninstall.exe", ""},
      {"C:\\Old Product\\Uninst.exe /u", "C:\\Old Product\\Uninst.exe", "/u"},
      {"C:\\Old Product\\UNINST.EXE  /u /v", "C:\\Old Product\\UNINST.EXE", "/u /v"},
      {"C:\\Old Product\\Uninst.exe ", "C:\\Old Product\\Uninst.exe", ""},
      {"C:\\Old Product\\Uninst.Exe /u", "C:\\Old Product\\Uninst.Exe /u", ""},
      {"C:\\Old Product\\Uninst.exe/u", "C:\\Old Product\\Uninst.exe/u", ""},
      {"C:\\Old Tool\\remove it", "C:\\Old Tool\\remove it", ""},
      {"C:\\Old Tool\\remove /x", "C:\\Old Tool\\remove /x", ""},
      {"C:\\Old Tool\\my.exe tools\\un.exe", "C:\\Old Tool\\my.exe tools\\un.exe", ""},
      {"C:\\Old Tool\\my.exe tools\\gone.exe /u", "C:\\Old Tool\\my.exe", "tools\\gone.exe /u"},
      {"", "", ""},
      {"\"", "", ""},
      {"\"\" /u", "", "/u"},
  };
  for (const Case& c : cases) {
    // Prefilled with text so the checks prove both outputs are written, even when empty.
    char path[260] = "dirty", arguments[360] = "dirty";
    ASSERT_TRUE(SplitUninstallCommand(c.command, path, sizeof path, arguments, sizeof arguments)) << c.command;
    EXPECT_STREQ(path, c.path) << c.command;
    EXPECT_STREQ(arguments, c.arguments) << c.command;
  }
}

TEST(UninstallCommand, APathOrArgumentsTooLongForTheirBuffersAreRefused) {
  TestMachine machine;
  // 307 characters exceeds the 260-byte path buffer, so each of the four forms below is refused
  // rather than cut.
  const std::string longPath = "C:\\" + std::string(300, 'a') + ".exe";
  char path[260], arguments[16];
  for (const std::string& command : {Quoted(longPath), longPath, longPath + " /u", Quoted(longPath) + " /u"})
    EXPECT_FALSE(SplitUninstallCommand(command.c_str(), path, sizeof path, arguments, sizeof arguments)) << command;
  // With a 16-byte argument buffer, 17 characters are refused, while 15 plus the NUL fit exactly.
  EXPECT_FALSE(SplitUninstallCommand("\"C:\\u.exe\" /0123456789abcdef", path, sizeof path, arguments, sizeof arguments));
  EXPECT_TRUE(SplitUninstallCommand("\"C:\\u.exe\" /0123456789abcd", path, sizeof path, arguments, sizeof arguments));
  EXPECT_STREQ(arguments, "/0123456789abcd");
}

// ---- one language's earlier installation ----

TEST_F(PreviousInstallation, TheOldUninstallerGetsTheOptionsItsKindAndTheCommandCallFor) {
  const std::string old = kOldUninstaller;
  const std::string cut(300, 'a');
  // Read together, the rows give the command line. The program path is always quoted. A program of
  // our kind (dialog 109, or a file that cannot be examined) without its own arguments gets /X,
  // followed by /S unless other is set. Otherwise it gets /S, then its own arguments cut to 252
  // characters. A missing file, a folder or no registration starts nothing.
  struct Case {
    const char* what;
    uint32_t root;  // 0: no registration
    std::string command;
    std::string file;  // empty: no file
    bool other;
    std::string started;  // the command line, empty when nothing starts
  } cases[] = {
      {"our uninstaller, quoted as we register it", plat::kHkeyLocalMachine, Quoted(old), OurUninstaller(), false,
       Quoted(old) + " /X /S"},
      {"our uninstaller, for another language", plat::kHkeyLocalMachine, Quoted(old), OurUninstaller(), true,
       Quoted(old) + " /X"},
      {"registered for the current user", plat::kHkeyCurrentUser, Quoted(old), OurUninstaller(), false,
       Quoted(old) + " /X /S"},
      {"an older unquoted registration", plat::kHkeyLocalMachine, old, OurUninstaller(), false, Quoted(old) + " /X /S"},
      {"own arguments after a quoted path", plat::kHkeyLocalMachine, Quoted(old) + " /u", OurUninstaller(), true,
       Quoted(old) + " /S /u"},
      {"own arguments after an unquoted path", plat::kHkeyLocalMachine, old + " /u", OurUninstaller(), false,
       Quoted(old) + " /S /u"},
      {"own arguments are cut to 252 characters", plat::kHkeyLocalMachine, Quoted(old) + " " + cut, OurUninstaller(),
       false, Quoted(old) + " /S " + cut.substr(0, 252)},
      {"a program without dialog 109", plat::kHkeyLocalMachine, Quoted(old), ForeignUninstaller(), true,
       Quoted(old) + " /S"},
      {"a program without dialog 109, with arguments", plat::kHkeyLocalMachine, Quoted(old) + " -x", ForeignUninstaller(),
       false, Quoted(old) + " /S -x"},
      {"a file that cannot be examined counts as ours", plat::kHkeyLocalMachine, Quoted(old), kNoImage, false,
       Quoted(old) + " /X /S"},
      {"a registered file that no longer exists", plat::kHkeyLocalMachine, Quoted(old), "", false, ""},
      {"a registered folder", plat::kHkeyLocalMachine, "C:\\Old Tool", OurUninstaller(), false, ""},
      {"no registration", 0, "", OurUninstaller(), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Manifest({"Tool"}));
    if (!c.file.empty()) machine().WriteFile(old, c.file);
    if (c.root) SetCommand(c.root, "Tool", c.command);
    const uint32_t before = plat::TickCount();
    // The result is true exactly when an uninstaller was started.
    EXPECT_EQ(RemovePrevious(0, c.other), !c.started.empty());
    auto events = machine().Events();
    auto started = Started(events);
    if (c.started.empty()) {
      EXPECT_TRUE(started.empty());
      EXPECT_EQ(Exists(old), !c.file.empty()) << "a program not started keeps its file";
      continue;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0]["command_line"], c.started);
    EXPECT_EQ(started[0]["waited"], true);
    // At least the 700 ms the described program runs must have passed, so the call waits for it to
    // end before deleting its file.
    EXPECT_GE(plat::TickCount() - before, 700u) << "waited for the old uninstaller to end";
    EXPECT_EQ(machine().ReadFile("C:\\Old Tool\\removed.txt"), "removed");
    EXPECT_FALSE(Exists(old)) << "its file is deleted after it ended";
  }
}

TEST_F(PreviousInstallation, CommandsThatAreNoTextAreIgnored) {
  Load(Manifest({"Tool"}));
  machine().WriteFile(kOldUninstaller, OurUninstaller());
  const uint32_t dword = 7;
  plat::RegistryKey key;
  std::string path = std::string(kUninstallParent) + "Tool";
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine), path.c_str(), plat::kKeyAllAccess, &key, nullptr), 0u);
  // A DWORD value is not text, so no command is read from it.
  ASSERT_EQ(plat::RegistrySetValue(key, kUninstallString, plat::kRegDword, &dword, 4), 0u);
  EXPECT_FALSE(RemovePrevious(0, false)) << "a number";
  // A text that fills the 360-byte buffer to its end, without a terminating NUL within it.
  std::string full = Quoted(kOldUninstaller) + " " + std::string(400, 'x');
  ASSERT_EQ(plat::RegistrySetValue(key, kUninstallString, plat::kRegSz, full.data(), static_cast<uint32_t>(full.size())), 0u);
  EXPECT_FALSE(RemovePrevious(0, false)) << "a text too long for the buffer";
  plat::RegistryCloseKey(key);
  EXPECT_TRUE(Started(machine().Events()).empty());
}

// A registration that moved to the current user leaves the machine's key with its other values;
// the user's command is still found.
TEST_F(PreviousInstallation, AMachineKeyWithoutACommandDoesNotHideTheUsersRegistration) {
  Load(Manifest({"Tool"}));
  machine().WriteFile(kOldUninstaller, OurUninstaller());
  plat::RegistryKey key;
  std::string path = std::string(kUninstallParent) + "Tool";
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine), path.c_str(), plat::kKeyAllAccess, &key, nullptr), 0u);
  // The machine key gets only an unrelated value, so the key exists without an UninstallString.
  ASSERT_EQ(plat::RegistrySetValue(key, "Comments", plat::kRegSz, "old", 4), 0u);
  plat::RegistryCloseKey(key);
  SetCommand(plat::kHkeyCurrentUser, "Tool", Quoted(kOldUninstaller));
  EXPECT_TRUE(RemovePrevious(0, false));
  EXPECT_EQ(CommandLines(machine().Events()), std::vector<std::string>{Quoted(kOldUninstaller) + " /X /S"});
}

// The old uninstaller's file is tried for three seconds; one that stays in use is left behind and
// the removal still counts as done.
TEST_F(PreviousInstallation, AFileThatCannotBeDeletedIsTriedForThreeSeconds) {
  Load(Manifest({"Tool"}), DescribeUninstallersInUse);
  machine().WriteFile(kOldUninstaller, OurUninstaller());
  SetCommand(plat::kHkeyLocalMachine, "Tool", Quoted(kOldUninstaller));
  const uint64_t looksBefore = sim::Current().messagePumps;
  const uint32_t before = plat::TickCount();
  EXPECT_TRUE(RemovePrevious(0, false));
  const uint32_t spent = plat::TickCount() - before;
  // The bounds are the 700 ms run plus the 3000 ms of delete attempts, with less than a second
  // more allowed, so the attempts stop on time.
  EXPECT_GE(spent, 700u + 3000u);
  EXPECT_LT(spent, 700u + 3000u + 1000u);
  EXPECT_TRUE(Exists(kOldUninstaller));
  EXPECT_GT(sim::Current().messagePumps, looksBefore) << "the message queue is looked at while trying";
  EXPECT_EQ(Started(machine().Events()).size(), 1u);
}

TEST_F(PreviousInstallation, ALanguageWithoutAnUninstallerFirstHasNoEarlierInstallation) {
  json manifest = Manifest({"Tool"});
  // Reordered so the uninstaller is no longer the first file. Even a registered command and an
  // existing file then give no earlier installation, and neither do indexes -1 or 1.
  manifest["files"] = {Tool(), Uninstaller()};
  Load(manifest);
  machine().WriteFile(kOldUninstaller, OurUninstaller());
  SetCommand(plat::kHkeyLocalMachine, "Tool", Quoted(kOldUninstaller));
  EXPECT_FALSE(RemovePrevious(0, false));
  EXPECT_FALSE(RemovePrevious(-1, false));
  EXPECT_FALSE(RemovePrevious(1, false)) << "a language the package does not have";
  EXPECT_TRUE(Started(machine().Events()).empty());
  EXPECT_TRUE(Exists(kOldUninstaller));
}

// ---- the other languages ----

TEST_F(PreviousInstallation, OtherLanguagesAreRemovedInOrderAndTheLastOneExaminedGivesTheResult) {
  // With Werkzeug (index 1) active, languages 0 and 2 are examined in that order, each started
  // with /X only. The result follows the last one examined, Outil: the first row starts an
  // uninstaller yet returns false.
  struct Case {
    const char* what;
    std::vector<std::string> registered;  // products with an earlier installation
    std::vector<std::string> started;
    bool result;
  } cases[] = {
      {"only the first language", {"Tool"}, {Quoted(kOldUninstaller) + " /X"}, false},
      {"the first and the third", {"Tool", "Outil"}, {Quoted(kOldUninstaller) + " /X", Quoted(kThirdUninstaller) + " /X"}, true},
      {"only the third", {"Outil"}, {Quoted(kThirdUninstaller) + " /X"}, true},
      {"only the active language", {"Werkzeug"}, {}, false},
  };
  const std::pair<std::string, const char*> uninstallers[] = {
      {"Tool", kOldUninstaller}, {"Werkzeug", kOtherUninstaller}, {"Outil", kThirdUninstaller}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(Manifest({"Tool", "Werkzeug", "Outil"}));
    // Set after Load, so Werkzeug is the active language when RemoveOtherLanguages runs.
    g_run.activeLanguage = 1;
    for (const auto& [product, path] : uninstallers) {
      machine().WriteFile(path, OurUninstaller());
      for (const std::string& r : c.registered)
        if (r == product) SetCommand(plat::kHkeyLocalMachine, product, Quoted(path));
    }
    EXPECT_EQ(RemoveOtherLanguages(), c.result);
    EXPECT_EQ(CommandLines(machine().Events()), c.started);
    EXPECT_TRUE(Exists(kOtherUninstaller)) << "the active language's installation stays";
  }
}

// Preview mode blocks both kinds of removal. Once it is cleared, RemoveActiveLanguage starts
// Tool's uninstaller, the active language after Load, with /X /S.
TEST_F(PreviousInstallation, NothingIsRemovedInPreviewMode) {
  Load(Manifest({"Tool", "Werkzeug"}));
  for (const auto& [product, path] : {std::pair<const char*, const char*>{"Tool", kOldUninstaller}, {"Werkzeug", kOtherUninstaller}}) {
    machine().WriteFile(path, OurUninstaller());
    SetCommand(plat::kHkeyLocalMachine, product, Quoted(path));
  }
  g_run.previewMode = true;
  EXPECT_FALSE(RemoveOtherLanguages());
  EXPECT_FALSE(RemoveActiveLanguage());
  EXPECT_TRUE(Started(machine().Events()).empty());
  g_run.previewMode = false;
  EXPECT_TRUE(RemoveActiveLanguage());
  EXPECT_EQ(CommandLines(machine().Events()), std::vector<std::string>{Quoted(kOldUninstaller) + " /X /S"});
}

// ---- whole runs ----

// The display flags decide before the first file is copied: the other languages first, and the
// active language's previous installation only when no other one was removed.
TEST_F(PreviousInstallation, TheDisplayFlagsChooseWhatAWholeRunRemovesBeforeInstalling) {
  struct Case {
    const char* what;
    json flags;
    bool otherRegistered;
    std::vector<std::string> started;
  } cases[] = {
      {"no flags", json::array(), true, {}},
      {"the previous installation", {"removePrevious"}, true, {Quoted(kOldUninstaller) + " /X /S"}},
      {"the other languages", {"removeOtherLanguages"}, true, {Quoted(kOtherUninstaller) + " /X"}},
      {"both, another language removed", {"removeOtherLanguages", "removePrevious"}, true,
       {Quoted(kOtherUninstaller) + " /X"}},
      {"both, no other language installed", {"removeOtherLanguages", "removePrevious"}, false,
       {Quoted(kOldUninstaller) + " /X /S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Registrations go under the current user here. Each case opens a new machine, and Run then
    // builds the package and runs the whole wizard.
    NewMachine("10", DescribeUninstallers);
    machine().WriteFile(kOldUninstaller, OurUninstaller());
    machine().WriteFile(kOtherUninstaller, OurUninstaller());
    SetCommand(plat::kHkeyCurrentUser, "Tool", Quoted(kOldUninstaller));
    if (c.otherRegistered) SetCommand(plat::kHkeyCurrentUser, "Werkzeug", Quoted(kOtherUninstaller));
    WizardRun run = Run(Manifest({"Tool", "Werkzeug"}, c.flags), {});
    EXPECT_EQ(run.exitCode, 0) << run.Transcript();
    EXPECT_EQ(CommandLines(run.events), c.started) << run.Transcript();
    EXPECT_EQ(machine().ReadFile("C:\\Apps\\Tool\\tool.exe"), "tool") << "installed after the removal";
    for (const std::string& line : c.started) {
      // The path lies between the first two double quotes of the command line, and every started
      // uninstaller's file must be gone.
      std::string path = line.substr(1, line.find('"', 1) - 1);
      EXPECT_FALSE(Exists(path)) << path;
    }
  }
}

void DescribeInstalledUninstaller(json& m) {
  // The first run installs uninstall.exe at this path, and describing it as a program lets the
  // second run start it. Its content is the manifest's plain text, which cannot be examined as an
  // image, matching the /X /S expected below.
  m["programs"] = {{{"path", "C:\\Apps\\Tool\\uninstall.exe"}, {"exit_code", 0}, {"runs_ms", 300}}};
}

// The registration a first installation writes (its path in double quotes) is what a second
// installation of the same package finds and starts.
TEST_F(PreviousInstallation, ASecondInstallationRemovesTheFirstThroughItsRegistration) {
  NewMachine("10", DescribeInstalledUninstaller);
  const json manifest = Manifest({"Tool"}, {"removePrevious"});
  WizardRun first = Run(manifest, {});
  ASSERT_EQ(first.exitCode, 0) << first.Transcript();
  EXPECT_TRUE(CommandLines(first.events).empty()) << "nothing installed before";
  WizardRun second = Run(manifest, {});
  EXPECT_EQ(second.exitCode, 0) << second.Transcript();
  EXPECT_EQ(CommandLines(second.events), std::vector<std::string>{"\"C:\\Apps\\Tool\\uninstall.exe\" /X /S"})
      << second.Transcript();
}

}  // namespace
