// The lifecycle property on the simulated machine: install a package with the real installer,
// remove it with its uninstaller (/S), start Windows again, and the machine is as it was: every
// file below the drive folders with its bytes, every registry key and value, and the system's font
// table. Only what the uninstaller leaves on purpose may differ; that is listed below, item by item.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <vector>

#include "package/format.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/own_programs.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"
#include "scenario/uninstall_fixture.h"
#include "scenario/wizard_run.h"
#include "own_programs.h"
#include "uninstall/uninstaller.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// ---- the machine as a list of facts ----

// One fact per folder, file, registry key, registry value and registered font: its identity
// ("file c:\\path", "value [key] \"name\"", folded to lower case where Windows ignores case) and
// a readable line with its content (a file's bytes, a value's data).
using Snapshot = std::map<std::string, std::string>;

std::string Folded(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Bytes shown readably: printable text as it is, anything else as \xNN; long contents shortened.
std::string Readable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes.substr(0, 80)) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > 80) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

void AddFiles(const std::string& machineFolder, Snapshot* snapshot) {
  json machine = json::parse(ReadHostFile(fs::path(machineFolder) / "machine.json"));
  for (const json& drive : machine["drives"]) {
    fs::path root = drive["folder"].get<std::string>();
    if (root.is_relative()) root = fs::path(machineFolder) / root;
    if (!fs::exists(root)) continue;
    const std::string letter = drive["letter"].get<std::string>();
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      std::string path = letter + ":\\" + fs::relative(item.path(), root).string();
      std::replace(path.begin(), path.end(), '/', '\\');
      if (item.is_directory()) {
        (*snapshot)["folder " + Folded(path)] = "folder " + path;
      } else {
        const std::string bytes = ReadHostFile(item.path());
        (*snapshot)["file " + Folded(path)] = "file " + path + " " + Readable(bytes);
      }
    }
  }
  for (const json& font : machine.value("fonts", json::array()))
    (*snapshot)["font " + Folded(font.get<std::string>())] = "font " + font.get<std::string>();
}

// registry.reg (REGEDIT4): a "[KEY]" line opens a key, "name"=data lines are its values, and a
// line ending in a backslash continues on the next.
void AddRegistry(const std::string& machineFolder, Snapshot* snapshot) {
  std::istringstream in(ReadHostFile(fs::path(machineFolder) / "registry.reg"));
  std::string line, key, pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!pending.empty()) line = pending + line.substr(line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    if (!line.empty() && line.back() == '\\' && line.front() != '[') {
      pending = line.substr(0, line.size() - 1);
      continue;
    }
    pending.clear();
    if (line.empty() || line == "REGEDIT4") continue;
    if (line.front() == '[') {
      key = line;
      (*snapshot)["key " + Folded(key)] = "key " + key;
      continue;
    }
    const size_t equals = line.find("\"=");
    const std::string name = equals == std::string::npos ? line : line.substr(0, equals + 1);
    (*snapshot)["value " + Folded(key) + " " + Folded(name)] = "value " + key + " " + line;
  }
}

Snapshot TakeSnapshot(const std::string& machineFolder) {
  Snapshot snapshot;
  AddFiles(machineFolder, &snapshot);
  AddRegistry(machineFolder, &snapshot);
  return snapshot;
}

// ---- what may differ ----

// A difference the uninstaller leaves on purpose: a fact whose identity starts with the prefix
// may appear or change, never disappear. A registry key allowed this way must also hold no value,
// neither itself nor below it.
struct Allowance {
  std::string prefix;
  std::string why;
};

std::vector<Allowance> Allowances(const std::string& windowsFolder, const std::string& appData) {
  const std::string win = Folded(windowsFolder);
  const std::string hklmSoftware = "key [hkey_local_machine\\software";
  return {
      // The setup program the user downloaded and ran, and the folders the test made for it: no
      // installer deletes its own file.
      {"file c:\\users\\user\\downloads\\setup.exe", "the setup program that was run"},
      {"folder c:\\users", "the folders the setup program was put into"},
      // INI entries are not undone: the uninstall log has no record for them, and the INI files
      // the installer created stay with them.
      {"file " + win + "\\tool.ini", "the INI file of the package's INI entries"},
      // The next start of Windows carries out WININIT.INI (9x family) and keeps it as WININIT.BAK; on the NT family the deferred operations live in the Session Manager's key, which a
      // real Windows always has and the fresh simulated machine makes when first used.
      {"file " + win + "\\wininit.ini", "WININIT.INI after the restart"},
      {"file " + win + "\\wininit.bak", "the copy of WININIT.INI that the restart keeps"},
      {"key [hkey_local_machine\\system]", "the Session Manager's key and its parents"},
      {"key [hkey_local_machine\\system\\currentcontrolset]", "the Session Manager's key and its parents"},
      {"key [hkey_local_machine\\system\\currentcontrolset\\control]", "the Session Manager's key and its parents"},
      {"key [hkey_local_machine\\system\\currentcontrolset\\control\\session manager]", "the Session Manager's key"},
      {"value [hkey_local_machine\\system\\currentcontrolset\\control\\session manager] \"pendingfilerenameoperations\"",
       "the deferred operations value after the restart"},
      // A KeepOnUninstall file is never logged, so it stays, with the folder the installation made
      // for it.
      {"file " + Folded(appData) + "\\tool\\settings.ini", "a KeepOnUninstall file"},
      {"folder " + Folded(appData) + "\\tool", "the folder of a KeepOnUninstall file"},
      // The log records neither the folders above the installation folder nor the keys above the
      // product's keys that the installation made: they stay, empty.
      {"folder c:\\apps", "the folder above the installation folder"},
      {"key [hkey_current_user\\software\\microsoft\\windows\\currentversion\\uninstall]",
       "the key above the product's registration in HKCU"},
      {"key [hkey_current_user\\software\\vendor]", "the key above the product's keys in HKCU"},
      {"key [hkey_current_user\\software\\vendor\\tool]", "the key above Software\\Vendor\\Tool\\Settings"},
      {hklmSoftware + "\\vendor]", "the key above the product's keys in HKLM"},
      {hklmSoftware + "\\wow6432node\\vendor]", "the same in the 32-bit view of a 64-bit machine"},
  };
}

// A registry key that holds no value, neither itself nor below it.
bool EmptyKey(const std::string& keyIdentity, const Snapshot& snapshot) {
  const std::string name = keyIdentity.substr(4, keyIdentity.size() - 5);  // "[..." without the "]"
  for (auto it = snapshot.lower_bound("value " + name); it != snapshot.end(); ++it) {
    if (it->first.compare(0, 6 + name.size(), "value " + name) != 0) break;
    const char next = it->first[6 + name.size()];
    if (next == ']' || next == '\\') return false;
  }
  return true;
}

bool Allowed(const std::string& identity, const Snapshot& after, const std::vector<Allowance>& allowances) {
  for (const Allowance& a : allowances) {
    if (identity.compare(0, a.prefix.size(), a.prefix) != 0) continue;
    if (identity.compare(0, 4, "key ") == 0) return identity == a.prefix && EmptyKey(identity, after);
    return true;
  }
  return false;
}

// The differences that are not allowed, readably, one fact a line: "gone", "new" or "changed".
std::string Differences(const Snapshot& before, const Snapshot& after, const std::vector<Allowance>& allowances) {
  std::string out;
  for (const auto& [identity, line] : before) {
    auto now = after.find(identity);
    if (now == after.end())
      out += "  gone:    " + line + "\n";
    else if (now->second != line && !Allowed(identity, after, allowances))
      out += "  changed: " + line + "\n       to: " + now->second + "\n";
  }
  for (const auto& [identity, line] : after)
    if (!before.count(identity) && !Allowed(identity, after, allowances)) out += "  new:     " + line + "\n";
  return out;
}

// ---- packages ----

void PutBig16(std::string& s, uint32_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
void PutBig32(std::string& s, uint32_t v) {
  PutBig16(s, v >> 16);
  PutBig16(s, v & 0xFFFF);
}

// A TrueType file: DejaVu Sans when the system has it, else the smallest file with one "name"
// table naming the font "Lifecycle Sans".
std::string TrueTypeFont() {
  std::ifstream dejaVu("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  if (dejaVu) return std::string((std::istreambuf_iterator<char>(dejaVu)), std::istreambuf_iterator<char>());
  const std::string fullName = "Lifecycle Sans";
  std::string names;
  PutBig16(names, 0);
  PutBig16(names, 1);
  PutBig16(names, 6 + 12);
  for (uint32_t v : {1u, 0u, 0u, 4u, static_cast<uint32_t>(fullName.size()), 0u}) PutBig16(names, v);
  names += fullName;
  std::string font;
  PutBig32(font, 0x00010000);
  PutBig16(font, 1);
  font += std::string(6, '\0');
  font += "name";
  PutBig32(font, 0);
  PutBig32(font, 12 + 16);
  PutBig32(font, static_cast<uint32_t>(names.size()));
  return font + names;
}

json Text(const std::string& path, const std::string& content) {
  return json{{"path", path}, {"source", {{"text", content}}}};
}

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kUninstaller[] = "C:\\Apps\\Tool\\uninstall.exe";

// Every package: the product "Tool" in kFolder, registered for removal with the default
// uninstall data, and its uninstaller.
json Package(json files) {
  files.push_back(json{{"path", "uninstall.exe"}, {"uninstaller", true}});
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"flags", {"registerUninstall"}},
              {"pageOrder", {"welcome", "progress", "finish"}},
              {"uninstaller", {{"base64", Base64(UninstallerImage())}}},
              {"files", files}};
}

json SmallProduct() {
  return Package({Text("tool.exe", "MZ the tool"), Text("readme.txt", "read me"), Text("data\\maps\\one.map", "map"),
                  Text("data\\maps\\deep\\two.map", "map two"), Text("Docs\\guide.txt", "guide")});
}

json SharedFiles() {
  json helper = Text("helper.dll", "MZ shared helper");
  helper["destination"] = "shared";
  helper["flags"] = {"sharedCount"};
  json library = Text("library.dll", "MZ shared library");
  library["destination"] = "shared";
  library["flags"] = {"sharedCount"};
  return Package({helper, library, Text("tool.exe", "MZ the tool")});
}

json AFont() {
  return Package({json{{"path", "LifecycleSans.ttf"}, {"source", {{"base64", Base64(TrueTypeFont())}}}, {"destination", "fonts"}},
                  Text("tool.exe", "MZ the tool")});
}

json AComServer() {
  json server = Text("server.dll", "MZ in-process server");
  server["flags"] = {"selfRegister"};
  json shared = Text("control.ocx", "MZ shared control");
  shared["destination"] = "shared";
  shared["flags"] = {"sharedCount", "selfRegister"};
  return Package({server, shared});
}

// The parts of a complete product: nested Start-menu folders and the desktop, registry and INI
// entries (one in the 64-bit view), the folder remembered in the registry, a file kept on removal below the application
// data, a folder entry, a shared COM server and a font.
json CompleteProduct() {
  json tool = Text("Tool.exe", "MZ the complete tool");
  tool["startMenu"] = {{"folders", {"Vendor\\Product\\Extras"}}, {"name", "Tool.lnk"}};
  tool["desktop"] = {{"name", "Tool.lnk"}};
  json readme = Text("Docs\\readme.txt", "read me");
  readme["startMenu"] = {{"folders", {"Vendor\\Product"}}, {"name", "Read me.lnk"}};
  json settings = Text("settings.ini", "x=1");
  settings["destination"] = "folder";
  settings["destinationFolder"] = "#AppData#\\Tool";
  settings["flags"] = {"onlyIfAbsent", "keepOnUninstall"};
  json helper = Text("helper.dll", "MZ helper server");
  helper["destination"] = "shared";
  helper["flags"] = {"sharedCount", "selfRegister"};
  json font = {{"path", "LifecycleSans.ttf"}, {"source", {{"base64", Base64(TrueTypeFont())}}}, {"destination", "fonts"}};
  json manifest = Package({tool, readme, json{{"path", "Data\\Logs\\"}, {"flags", {"folderOnly"}}}, settings, helper, font});
  manifest["flags"] = {"folderEditable", "registerUninstall"};
  manifest["folderRegistry"] = {{"root", "HKLM"}, {"key", "Software\\Vendor\\Tool"}, {"value", "InstallDir"}, {"write", true}};
  manifest["ini"] = {{{"file", "#Windows#\\tool.ini"}, {"section", "Tool"}, {"key", "Path"}, {"value", "#InstallDir#"}}};
  manifest["registry"] = {{{"root", "HKLM"}, {"key", "Software\\Vendor\\Tool"}, {"name", "Version"}, {"data", "2.1"}},
                          {{"root", "HKLM"}, {"key", "Software64\\Vendor\\Tool"}, {"name", "Bits"}, {"data", "64"}},
                          {{"root", "HKCU"}, {"key", "Software\\Vendor\\Tool\\Settings"}, {"name", "Runs"}, {"data", 0},
                           {"dword", true}}};
  return manifest;
}

std::string ShellFolder(int csidl) {
  char path[plat::kMaxPath] = {};
  EXPECT_TRUE(plat::ShellFolder(csidl, path)) << csidl;
  return path;
}

class Lifecycle : public WizardTest {};

TEST_F(Lifecycle, InstallUninstallAndRestartLeaveTheMachineAsItWas) {
  struct Package {
    const char* what;
    json manifest;
  } packages[] = {
      {"a small product with files in sub-folders", SmallProduct()},
      {"shared files counted in SharedDLLs", SharedFiles()},
      {"a font", AFont()},
      {"COM servers, one of them shared", AComServer()},
      {"a complete product", CompleteProduct()},
  };
  struct Windows {
    const char* preset;
    const char* windowsFolder;
  } systems[] = {{"98", "C:\\WINDOWS"}, {"xp", "C:\\WINDOWS"}, {"10", "C:\\Windows"}};
  for (const Windows& windows : systems) {
    for (const Package& package : packages) {
      SCOPED_TRACE(std::string(package.what) + " on Windows " + windows.preset);
      NewMachine(windows.preset);
      const Snapshot before = TakeSnapshot(machine().folder());

      WizardRun run = Run(package.manifest, {});
      ASSERT_EQ(run.exitCode, 0) << run.Transcript();
      ASSERT_NE(TakeSnapshot(machine().folder()), before) << "the installation changed nothing";
      EXPECT_EQ(RunUninstall(kUninstaller, {true, false}), kUninstallDone);
      sim::StartWindowsAgain();

      const std::string differences =
          Differences(before, TakeSnapshot(machine().folder()), Allowances(windows.windowsFolder, ShellFolder(plat::kCsidlAppData)));
      EXPECT_EQ(differences, "") << "the machine differs from what it was before the installation:\n" << differences;
    }
  }
}

// An upgrade: version 2 (one file fewer, the display flag removePrevious) installed over
// version 1 starts version 1's uninstaller, which runs as a program of its own on the machine.
// Version 1's font is gone before version 2 installs it again, so version 2's log must record it
// as the product's: removing version 2 then leaves the machine as it was before version 1.
TEST_F(Lifecycle, AnUpgradeAndItsRemovalLeaveTheMachineAsItWas) {
  setenv("VIZODIZ_TOOL", VIZODIZ_TOOL_PATH, 0);
  UseOwnProgramRunner("");
  json first = CompleteProduct();
  // The uninstaller's entry comes first: only then is an earlier installation looked for.
  std::rotate(first["files"].begin(), first["files"].end() - 1, first["files"].end());
  first["display"] = {{"flags", {"removePrevious"}}};
  json second = first;
  second["files"].erase(second["files"].begin() + 2);  // Docs\readme.txt and its shortcut
  for (const char* preset : {"xp", "10"}) {
    SCOPED_TRACE(std::string("Windows ") + preset);
    NewMachine(preset);
    const Snapshot before = TakeSnapshot(machine().folder());
    WizardRun one = Run(first, {});
    ASSERT_EQ(one.exitCode, 0) << one.Transcript();
    WizardRun two = Run(second, {});
    ASSERT_EQ(two.exitCode, 0) << two.Transcript();
    EXPECT_NE(two.Transcript().find("uninstall.exe\\\" /X /S"), std::string::npos)
        << "version 1's uninstaller was not started:\n" << two.Transcript();
    EXPECT_EQ(plat::FileAttributes("C:\\Apps\\Tool\\Docs\\readme.txt"), plat::kInvalidAttributes) << "version 1's file stayed" << two.Transcript();
    EXPECT_EQ(RunUninstall(kUninstaller, {true, false}), kUninstallDone);
    sim::StartWindowsAgain();
    const std::string differences = Differences(before, TakeSnapshot(machine().folder()),
                                                Allowances(preset[0] == 'x' ? "C:\\WINDOWS" : "C:\\Windows",
                                                           ShellFolder(plat::kCsidlAppData)));
    EXPECT_EQ(differences, "") << "the machine differs from what it was before version 1:\n" << differences;
  }
  sim::SetOwnPrograms({});
}

}  // namespace
