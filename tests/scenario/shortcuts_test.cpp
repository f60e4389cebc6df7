// Shortcuts on the simulated machine: the folders a folder list names on each Windows family,
// the shortcut record of the uninstall log byte by byte, the shell link files themselves read
// back with lnkinfo, and shortcuts that cannot be made.
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builder/build_fixture.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "package/package_state.h"
#include "platform/files.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "scenario/loaded_setup.h"
#include "scenario/sim_machine.h"
#include "scenario/wizard_run.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"
#include "system/shortcuts.h"
#include "system/uninstall_log.h"

namespace {

using nlohmann::json;

constexpr const char* kFolder = "C:\\Program Files\\Demo\\";
constexpr const char* kUninstaller = "C:\\Program Files\\Demo\\uninstall.exe";
const std::string kPrograms10 = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
const std::string kStartMenu10 = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
const std::string kDesktop10 = "C:\\Users\\User\\Desktop";

struct Shortcut {
  uint8_t depth;
  std::string folder, actualFolder, name;
};

// The payload of record 4662 as the uninstaller reads it.
Bytes ShortcutsPayload(const std::vector<Shortcut>& shortcuts) {
  Bytes payload;
  PutU32(payload, static_cast<uint32_t>(shortcuts.size()));
  for (const Shortcut& s : shortcuts)
    payload += static_cast<char>(s.depth) + CountedText(s.folder) + CountedText(s.actualFolder) + CountedText(s.name);
  return payload;
}

json File(const std::string& path, json extra = json::object()) {
  extra["path"] = path;
  bool folderOnly = false;
  if (extra.contains("flags"))
    for (const auto& f : extra["flags"]) folderOnly |= f == "folderOnly";
  if (!folderOnly) extra["source"] = json{{"text", "content of " + path}};
  return extra;
}

json Uninstaller() { return json{{"path", "uninstall.exe"}, {"uninstaller", true}}; }

// The shortcut_created events, by the link's path.
std::map<std::string, json> CreatedLinks(TestMachine& m) {
  std::map<std::string, json> links;
  for (const auto& e : m.Events())
    if (e["event"] == "shortcut_created") links[e["path"].get<std::string>()] = e;
  return links;
}

class ShortcutsTest : public BuildTest {
 protected:
  ~ShortcutsTest() override {
    FreePackage();
    ResetInstallState();
  }

  // Builds the manifest, loads it from a new machine of the preset as the installer does, with
  // kFolder as the installation folder, and places a new uninstaller at kUninstaller.
  void Load(json manifest, const std::string& preset = "10", void (*edit)(json&) = nullptr) {
    manifest["uninstaller"] = json{{"text", "MZ the uninstaller's image"}};
    manifest["product"] = "Demo";
    manifest["languages"] = json::array({json{{"name", "English"}, {"uninstallData", nullptr}}});
    std::string error = Build(manifest);
    ASSERT_EQ(error, "") << manifest.dump(2);
    setupFile_ = testpkg::ReadSetupFile(setup());
    machine_ = std::make_unique<TestMachine>(preset, edit);
    ASSERT_EQ(LoadSetupOnMachine(*machine_, setupFile_.bytes, kFolder), kLoadOk);

    Bytes texts;
    PutU16(texts, 1);
    PutU16(texts, 1);
    texts += CountedText("texts");
    uninstaller_ = "MZ image" + Record(4660, texts) + RecordHeader(0x7F7F, 0, 0);
    machine_->WriteFile(kUninstaller, uninstaller_);
    CopyText(g_text.uninstallerPath, kUninstaller, sizeof g_text.uninstallerPath);
    CopyText(g_text.uninstallerFolder, kFolder, sizeof g_text.uninstallerFolder);
  }

  // The records behind the image after the log was written, by type (each type once).
  std::map<uint16_t, Bytes> LogRecords() {
    Bytes file = machine_->ReadFile(kUninstaller);
    std::map<uint16_t, Bytes> records;
    size_t at = std::string("MZ image").size();
    while (at + 8 <= file.size()) {
      auto u16 = [&](size_t i) { return static_cast<uint16_t>(static_cast<uint8_t>(file[i]) | static_cast<uint8_t>(file[i + 1]) << 8); };
      uint16_t type = u16(at);
      uint32_t length = u16(at + 4) | static_cast<uint32_t>(u16(at + 6)) << 16;
      EXPECT_LE(at + 8 + length, file.size()) << "record " << type << " runs past the file";
      if (at + 8 + length > file.size()) break;
      EXPECT_EQ(records.count(type), 0u) << "record " << type << " twice";
      records[type] = file.substr(at + 8, length);
      at += 8 + length;
      if (type == 0x7F7F) break;
    }
    EXPECT_EQ(at, file.size()) << "the log ends in its terminator";
    return records;
  }

  bool Exists(const std::string& path) { return plat::FileAttributes(path.c_str()) != plat::kInvalidAttributes; }

  testpkg::SetupFile setupFile_;
  std::unique_ptr<TestMachine> machine_;
  Bytes uninstaller_;
};

// The folder list of the Start-menu shortcuts, the desktop shortcut after them, sub-folder
// depths, an empty list, a kept entry and a folder entry, as recorded in the uninstall log.
TEST_F(ShortcutsTest, FolderListsAndTheShortcutRecord) {
  json manifest = {
      {"files",
       json::array({
           File("bin\\app.exe", {{"startMenu",
                                  {{"folders", "Vendor;#Start Menu#;#Desktop#\\Tools"},
                                   {"name", "App.lnk"},
                                   {"arguments", "--data \"#Windows#\\x\""},
                                   {"icon", "app.ico"},
                                   {"iconIndex", 2},
                                   {"show", "minimised"}}},
                                 {"desktop", {{"name", "App on the desktop.lnk"}, {"show", "maximised"}}}}),
           Uninstaller(),
           File("manual.txt", {{"startMenu", {{"folders", "Vendor\\Product\\Extras"}, {"name", "Manual.lnk"}}}}),
           File("kept.exe", {{"flags", {"keepOnUninstall"}}, {"startMenu", {{"name", "Kept.lnk"}}}}),
           File("Logs\\", {{"flags", {"folderOnly"}},
                           {"startMenu", {{"folders", json::array({"#Startup#", "#QuickLaunch#"})}, {"name", "Logs.lnk"}}}}),
           File("old.exe", {{"os", {"98"}}, {"startMenu", {{"name", "Old.lnk"}}}}),  // not for Windows 10
           File("plain.txt"),
       })}};
  Load(manifest);
  WriteUninstallLog();

  std::string quickLaunch = "C:\\Users\\User\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch";
  std::map<uint16_t, Bytes> records = LogRecords();
  ASSERT_EQ(records.count(4662), 1u);
  Bytes expected = ShortcutsPayload({
      {0, kPrograms10 + "\\Vendor", "", "App.lnk"},
      {0, kStartMenu10, "", "App.lnk"},
      {0, kDesktop10 + "\\Tools", "", "App.lnk"},
      {0, kDesktop10, "", "App on the desktop.lnk"},
      {2, kPrograms10 + "\\Vendor\\Product\\Extras", "", "Manual.lnk"},
      {0, kPrograms10 + "\\Startup", "", "Logs.lnk"},
      {0, quickLaunch, "", "Logs.lnk"},
  });
  EXPECT_EQ(testing::PrintToString(records[4662]), testing::PrintToString(expected));
  // The shortcuts follow the file records and come before the terminator.
  Bytes file = machine_->ReadFile(kUninstaller);
  EXPECT_LT(file.find(Bytes("\x35\x12", 2)), file.find(Bytes("\x36\x12", 2)));
  EXPECT_EQ(file.substr(file.size() - 8), RecordHeader(0x7F7F, 2, 0));

  // Every shortcut exists, the kept one directly in Programs; the one not for this Windows does not.
  EXPECT_TRUE(Exists(kPrograms10 + "\\Kept.lnk"));
  EXPECT_FALSE(Exists(kPrograms10 + "\\Old.lnk"));
  std::vector<std::string> order;
  for (const auto& e : machine_->Events())
    if (e["event"] == "shortcut_created") order.push_back(e["path"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{
                       kPrograms10 + "\\Vendor\\App.lnk", kStartMenu10 + "\\App.lnk", kDesktop10 + "\\Tools\\App.lnk",
                       kDesktop10 + "\\App on the desktop.lnk", kPrograms10 + "\\Vendor\\Product\\Extras\\Manual.lnk",
                       kPrograms10 + "\\Kept.lnk", kPrograms10 + "\\Startup\\Logs.lnk", quickLaunch + "\\Logs.lnk"}));

  // What each link holds: the Start-menu ones their icon, index and show state, the desktop
  // one its own show state and icon index 0; a folder entry points to its folder.
  std::map<std::string, json> links = CreatedLinks(*machine_);
  json app = links[kPrograms10 + "\\Vendor\\App.lnk"];
  EXPECT_EQ(app["target"], "C:\\Program Files\\Demo\\bin\\app.exe");
  EXPECT_EQ(app["working_folder"], "C:\\Program Files\\Demo\\bin");
  EXPECT_EQ(app["arguments"], "--data \"C:\\Windows\\x\"");
  EXPECT_EQ(app["icon"], "C:\\Program Files\\Demo\\app.ico");
  EXPECT_EQ(app["icon_index"], 2);
  EXPECT_EQ(app["show_command"], 7);
  json desktop = links[kDesktop10 + "\\App on the desktop.lnk"];
  EXPECT_EQ(desktop["show_command"], 3);
  EXPECT_FALSE(desktop.contains("icon")) << desktop.dump();
  EXPECT_EQ(desktop["arguments"], "");
  json logs = links[kPrograms10 + "\\Startup\\Logs.lnk"];
  EXPECT_EQ(logs["target"], "C:\\Program Files\\Demo\\Logs");
  EXPECT_EQ(logs["working_folder"], "C:\\Program Files\\Demo");
  EXPECT_EQ(logs["show_command"], 1);
}

// Without an uninstaller to write to, the shortcuts are made and nothing is recorded; an entry
// with a name makes the record even when none of its shortcuts can be made (count 0).
TEST_F(ShortcutsTest, WithoutALogAndWithAnEmptyRecord) {
  Load({{"files", json::array({Uninstaller(), File("a.exe", {{"startMenu", {{"name", "A.lnk"}}}})})}});
  CreateShortcuts(plat::InvalidFile());
  EXPECT_TRUE(Exists(kPrograms10 + "\\A.lnk"));
  EXPECT_EQ(machine_->ReadFile(kUninstaller), uninstaller_);

  Load({{"files", json::array({Uninstaller(), File("a.exe", {{"startMenu", {{"name", "A.lnk"}, {"folders", "Blocked"}}}})})}});
  machine_->WriteFile(kPrograms10 + "\\Blocked", "a file where the folder should be");
  WriteUninstallLog();
  std::map<uint16_t, Bytes> records = LogRecords();
  EXPECT_EQ(testing::PrintToString(records[4662]), testing::PrintToString(ShortcutsPayload({})));

  // A list without any shortcut name writes no shortcut record at all.
  Load({{"files", json::array({Uninstaller(), File("a.exe")})}});
  WriteUninstallLog();
  EXPECT_EQ(LogRecords().count(4662), 0u);
}

// The folders of each kind of item, per user and for all users, on the NT and 9x families,
// with the fallbacks for Quick Launch when a machine lacks an Application Data folder.
TEST_F(ShortcutsTest, FoldersPerUserAndForAllUsers) {
  struct Case {
    const char* what;
    const char* preset;
    void (*edit)(json&);
    bool allUsers;
    std::vector<std::string> folders;  // for Vendor, #Start Menu#\Sub, #Startup#, #QuickLaunch#, the desktop
  };
  const std::string ql = "\\Microsoft\\Internet Explorer\\Quick Launch";
  const std::string common10 = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
  const std::string xpAll = "C:\\Documents and Settings\\All Users";
  Case cases[] = {
      {"10, per user", "10", nullptr, false,
       {kPrograms10 + "\\Vendor", kStartMenu10 + "\\Sub", kPrograms10 + "\\Startup",
        "C:\\Users\\User\\AppData\\Roaming" + ql, kDesktop10}},
      {"10, all users", "10", nullptr, true,
       {common10 + "\\Programs\\Vendor", common10 + "\\Sub", common10 + "\\Programs\\Startup", "C:\\ProgramData" + ql,
        "C:\\Users\\Public\\Desktop"}},
      {"XP, all users, no common Application Data", "xp",
       [](json& m) { m["folders"] = {{"shell", {{"35", nullptr}}}}; }, true,
       {xpAll + "\\Start Menu\\Programs\\Vendor", xpAll + "\\Start Menu\\Sub", xpAll + "\\Start Menu\\Programs\\Startup",
        xpAll + "\\Application Data" + ql, xpAll + "\\Desktop"}},
      {"98, all-users bits", "98", nullptr, true,
       {"C:\\WINDOWS\\Start Menu\\Programs\\Vendor", "C:\\WINDOWS\\Start Menu\\Sub",
        "C:\\WINDOWS\\Start Menu\\Programs\\StartUp", "C:\\WINDOWS\\Application Data" + ql, "C:\\WINDOWS\\Desktop"}},
      {"95 without Application Data", "95", [](json& m) { m["folders"] = {{"shell", {{"26", nullptr}}}}; }, false,
       {"C:\\WINDOWS\\Start Menu\\Programs\\Vendor", "C:\\WINDOWS\\Start Menu\\Sub",
        "C:\\WINDOWS\\Start Menu\\Programs\\StartUp", "C:\\WINDOWS\\Application Data" + ql, "C:\\WINDOWS\\Desktop"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json entry = File("app.exe", {{"startMenu",
                                   {{"folders", "Vendor;#start menu#\\Sub;#STARTUP#;#quicklaunch#"},
                                    {"name", "App.lnk"},
                                    {"allUsers", c.allUsers}}},
                                  {"desktop", {{"name", "App.lnk"}, {"allUsers", c.allUsers}}}});
    Load({{"files", json::array({entry, Uninstaller()})}}, c.preset, c.edit);
    WriteUninstallLog();
    std::vector<Shortcut> expected;
    for (size_t i = 0; i < c.folders.size(); ++i) {
      expected.push_back({0, c.folders[i], "", "App.lnk"});
      EXPECT_TRUE(Exists(c.folders[i] + "\\App.lnk")) << c.folders[i];
    }
    EXPECT_EQ(testing::PrintToString(LogRecords()[4662]), testing::PrintToString(ShortcutsPayload(expected)));
  }
}

// Items that cannot give a shortcut are passed over without a trace; the others are made.
TEST_F(ShortcutsTest, ShortcutsThatCannotBeMadeAreSkipped) {
  std::string tooLong(250, 'x');
  json entry = File("app.exe", {{"startMenu",
                                 {{"folders", json::array({tooLong, "Blocked\\Below", "Good", "", "#Desktop#\\" + tooLong})},
                                  {"name", "App.lnk"}}},
                                {"desktop", {{"name", std::string(240, 'd') + ".lnk"}}}});
  Load({{"files", json::array({entry, Uninstaller()})}});
  machine_->WriteFile(kPrograms10 + "\\Blocked", "a file where the folder should be");
  WriteUninstallLog();
  EXPECT_EQ(testing::PrintToString(LogRecords()[4662]),
            testing::PrintToString(ShortcutsPayload({{0, kPrograms10 + "\\Good", "", "App.lnk"},
                                                      {0, kPrograms10, "", "App.lnk"}})));
  EXPECT_EQ(CreatedLinks(*machine_).size(), 2u);
  EXPECT_EQ(g_run.installStatus, 0);
  EXPECT_EQ(machine_->ReadFile(kPrograms10 + "\\Blocked"), "a file where the folder should be");
}

// The icon of a shortcut: from the installation folder, from the setup program's folder, the
// target's own when only an index is given, none when neither is.
TEST_F(ShortcutsTest, IconFiles) {
  json files = json::array({
      File("a.exe", {{"startMenu", {{"name", "A.lnk"}, {"icon", "icons\\a.ico"}}}}),
      File("b.exe", {{"flags", {"inSourceFolder"}}, {"startMenu", {{"name", "B.lnk"}, {"icon", "b.ico"}, {"iconIndex", 1}}}}),
      File("c.exe", {{"startMenu", {{"name", "C.lnk"}, {"iconIndex", 4}}}}),
      File("d.exe", {{"startMenu", {{"name", "D.lnk"}, {"icon", ""}}}}),
      Uninstaller(),
  });
  Load({{"files", files}});
  WriteUninstallLog();
  std::map<std::string, json> links = CreatedLinks(*machine_);
  ASSERT_EQ(links.size(), 4u);
  EXPECT_EQ(links[kPrograms10 + "\\A.lnk"]["icon"], "C:\\Program Files\\Demo\\icons\\a.ico");
  EXPECT_EQ(links[kPrograms10 + "\\A.lnk"]["icon_index"], 0);
  EXPECT_EQ(links[kPrograms10 + "\\B.lnk"]["icon"], "C:\\b.ico");
  EXPECT_EQ(links[kPrograms10 + "\\C.lnk"]["icon"], "C:\\Program Files\\Demo\\c.exe");
  EXPECT_EQ(links[kPrograms10 + "\\C.lnk"]["icon_index"], 4);
  EXPECT_FALSE(links[kPrograms10 + "\\D.lnk"].contains("icon"));
}

// The link files as another program reads them: lnkinfo for the target, working folder,
// arguments and icon location, and the show command from its place in the header.
std::string RunLnkInfo(const std::string& hostPath) {
  if (system("command -v lnkinfo >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "lnkinfo is not installed: it comes with the package liblnk-utils (scripts/setup.sh installs it)";
    return "";
  }
  std::string command = "lnkinfo '" + hostPath + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "cannot run " << command;
    return "";
  }
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  return output;
}

// The value lnkinfo prints after "Label" and the colon, trimmed; empty when it prints none.
std::string LnkField(const std::string& report, const std::string& label) {
  size_t at = report.find("\t" + label);
  if (at == std::string::npos) return "";
  at = report.find(':', at);
  size_t end = report.find('\n', at);
  std::string value = report.substr(at + 1, end - at - 1);
  size_t first = value.find_first_not_of(" \t");
  return first == std::string::npos ? "" : value.substr(first);
}

TEST_F(ShortcutsTest, LinkFilesReadBackWithLnkinfo) {
  json files = json::array({
      File("bin\\app.exe", {{"startMenu",
                             {{"folders", "Vendor"},
                              {"name", "App.lnk"},
                              {"arguments", "/open \"#Windows#\""},
                              {"icon", "app.ico"},
                              {"iconIndex", 3},
                              {"show", "minimised"}}},
                            {"desktop", {{"name", "App.lnk"}, {"show", "maximised"}}}}),
      File("Data\\", {{"flags", {"folderOnly"}}, {"startMenu", {{"name", "Data.lnk"}, {"show", "normal"}}}}),
      Uninstaller(),
  });
  Load({{"files", files}});
  machine_->WriteFile("C:\\Program Files\\Demo\\bin\\app.exe", "an installed program");
  WriteUninstallLog();

  struct {
    std::string link, target, workingFolder, arguments, icon;
    uint32_t iconIndex, showCommand;
  } cases[] = {
      {kPrograms10 + "\\Vendor\\App.lnk", "C:\\Program Files\\Demo\\bin\\app.exe", "C:\\Program Files\\Demo\\bin",
       "/open \"C:\\Windows\"", "C:\\Program Files\\Demo\\app.ico", 3, 7},
      {kDesktop10 + "\\App.lnk", "C:\\Program Files\\Demo\\bin\\app.exe", "C:\\Program Files\\Demo\\bin", "", "", 0, 3},
      {kPrograms10 + "\\Data.lnk", "C:\\Program Files\\Demo\\Data", "C:\\Program Files\\Demo", "", "", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    sim::HostPath host;
    ASSERT_EQ(sim::ResolvePath(c.link, &host), 0u);
    ASSERT_TRUE(host.exists);
    std::string report = RunLnkInfo(host.host);
    EXPECT_EQ(LnkField(report, "Local path"), c.target) << report;
    EXPECT_EQ(LnkField(report, "Working directory"), c.workingFolder) << report;
    EXPECT_EQ(LnkField(report, "Command line arguments"), c.arguments) << report;
    EXPECT_EQ(LnkField(report, "Icon location"), c.icon) << report;
    EXPECT_EQ(LnkField(report, "Drive type"), "Fixed (3)") << report;
    Bytes bytes = machine_->ReadFile(c.link);
    ASSERT_GE(bytes.size(), 0x4Cu);
    auto u32At = [&bytes](size_t at) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
      return value;
    };
    EXPECT_EQ(u32At(0x3C), c.showCommand);
    EXPECT_EQ(u32At(0x38), c.iconIndex);
  }
  // The existing target's size is in the header.
  Bytes app = machine_->ReadFile(kPrograms10 + "\\Vendor\\App.lnk");
  EXPECT_EQ(static_cast<uint8_t>(app[0x34]), std::string("an installed program").size());
}

// The shell's name for the saved file: its extension replaces the one asked for when that is
// not shorter.
TEST(ShortcutNames, SavedExtensionIsAdopted) {
  struct {
    const char* asked;
    const char* saved;
    const char* expected;
  } cases[] = {
      {"C:\\M\\App.lnk", "C:\\M\\App.pif", "C:\\M\\App.pif"},
      {"C:\\M\\App.lnk", "C:\\M\\App.PIF", "C:\\M\\App.PIF"},
      {"C:\\M\\App.lnk", "C:\\M\\App.url2", "C:\\M\\App.lnk"},  // a longer one does not fit
      {"C:\\M\\App.lnk", "C:\\M\\App", "C:\\M\\App.lnk"},
      {"C:\\M.d\\App", "C:\\M.d\\App.pif", "C:\\M.d\\App"},  // a dot in a folder is no extension
      {"C:\\M\\App.link", "C:\\M\\App.pif", "C:\\M\\App.pif"},
  };
  for (const auto& c : cases) {
    char path[260];
    CopyText(path, c.asked, sizeof path);
    AdoptSavedExtension(path, c.saved);
    EXPECT_STREQ(path, c.expected) << c.asked << " saved as " << c.saved;
  }
}

TEST(ShortcutNames, ShowCommands) {
  EXPECT_EQ(ShowCommandOf(0), 1);
  EXPECT_EQ(ShowCommandOf(1), 7);
  EXPECT_EQ(ShowCommandOf(2), 3);
  EXPECT_EQ(ShowCommandOf(3), 1);
}

// A whole installation whose shortcuts partly cannot be made still succeeds; without an
// uninstaller the shortcuts are made all the same.
class ShortcutInstallation : public WizardTest {};

TEST_F(ShortcutInstallation, FailedShortcutsDoNotStopTheInstallation) {
  NewMachine("10");
  machine().WriteFile(kPrograms10 + "\\Blocked", "a file where the folder should be");
  json tool = {{"source", {{"text", "the program"}}},
               {"path", "tool.exe"},
               {"startMenu", {{"folders", json::array({"Blocked", std::string(300, 'x'), "Tool"})}, {"name", "Tool.lnk"}}},
               {"desktop", {{"name", "Tool.lnk"}}}};
  json manifest = {{"product", "Tool"},
                   {"defaultFolder", "C:\\Apps\\Tool"},
                   {"files", json::array({tool})},
                   {"pageOrder", json::array({"welcome", "progress", "finish"})}};
  WizardRun run = Run(manifest, {});
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_EQ(run.Pages().back(), "closing") << run.Transcript();
  EXPECT_EQ(run.Pages()[run.Pages().size() - 2], "Installation Complete") << run.Transcript();
  std::vector<std::string> made;
  for (const auto& e : run.Named("shortcut_created")) made.push_back(e["path"].get<std::string>());
  EXPECT_EQ(made, (std::vector<std::string>{kPrograms10 + "\\Tool\\Tool.lnk", kDesktop10 + "\\Tool.lnk"}));
  EXPECT_EQ(run.Named("shortcut_created")[0]["target"], "C:\\Apps\\Tool\\tool.exe");
}

}  // namespace
