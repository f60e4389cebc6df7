// The registry and INI lists, the remembered installation folder, the registration for removal
// and the shared-file counts, after whole installations on simulated machines: what the
// machine's registry.reg and INI files hold afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "common/run_state.h"
#include "package/format.h"
#include "package/loader.h"
#include "package/package_state.h"
#include "platform/registry.h"
#include "platform/sim/registry_tree.h"
#include "scenario/wizard_run.h"
#include "system/system_lists.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";

std::string Sz(const std::string& text) { return text + '\0'; }
std::string Dword(uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

json Manifest(json extra = json::object()) {
  json m{{"product", "Tool"},
         {"defaultFolder", kFolder},
         {"pageOrder", {"progress", "finish"}},
         {"files", {{{"source", {{"text", "tool"}}}, {"path", "tool.exe"}}}}};
  for (auto& [k, v] : extra.items()) m[k] = v;
  return m;
}

class SystemLists : public WizardTest {
 protected:
  // The machine's registry as registry.reg holds it after the run.
  sim::RegistryTree& Registry() {
    std::ifstream in(machine().folder() + "/registry.reg", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    tree_ = sim::RegistryTree();
    std::string error;
    EXPECT_TRUE(sim::ParseRegistryText(text.str(), &tree_, &error)) << error;
    return tree_;
  }
  bool KeyExists(const std::string& key) {
    std::vector<std::string> path;
    sim::SplitKeyName(key, &path);
    return Registry().Find(path) != nullptr;
  }
  // "type:bytes" of a value, or "absent".
  std::string Value(const std::string& key, const std::string& name) {
    std::vector<std::string> path;
    sim::SplitKeyName(key, &path);
    sim::RegistryNode* node = Registry().Find(path);
    sim::RegistryValue* v = node ? node->Value(name) : nullptr;
    return v ? std::to_string(v->type) + ":" + v->data : "absent";
  }
  static std::string Typed(uint32_t type, const std::string& data) { return std::to_string(type) + ":" + data; }
  void Install(const json& manifest) {
    WizardRun run = Run(manifest, {});
    ASSERT_EQ(run.exitCode, 0) << run.Transcript() << [&] { std::string all; for (auto& e : machine().Events()) all += e.dump() + "\n"; return all; }();
  }

 private:
  sim::RegistryTree tree_;
};

json Reg(const std::string& root, const std::string& key, const std::string& name, const std::string& data,
         json extra = json::object()) {
  json e{{"root", root}, {"key", key}, {"name", name}, {"data", data}};
  for (auto& [k, v] : extra.items()) e[k] = v;
  if (e.value("delete", false)) e.erase("data");
  return e;
}

// Every rule of the registry list on a 64-bit NT machine; each row is one value afterwards.
TEST_F(SystemLists, RegistryListOnA64BitNtMachine) {
  NewMachine("10", [](json& m) { m["registry_faults"] = {"HKEY_CURRENT_USER\\Software\\Locked"}; });
  const std::string t = "Software\\T";
  json list = {
      Reg("HKCU", t, "Text", "#InstallDir#\\x"),
      Reg("HKCU", t, "Twelve", "  12abc", {{"dword", true}}),
      Reg("HKCU", t, "Minus", "-1", {{"dword", true}}),
      Reg("HKCU", t, "Letters", "abc", {{"dword", true}}),
      Reg("HKCU", t, "Hex", ":HEX:0a 0B,c"),
      Reg("HKCU", t, "HexItems", ":hex:01,ff, 2"),
      Reg("HKCU", t, "HexOdd", ":hex:abc"),
      Reg("HKCU", t, "HexEmpty", ":hex:"),
      Reg("HKCU", t, "", "default"),
      // Only if absent: an empty text counts as absent, a non-empty one as present.
      Reg("HKCU", t, "Empty", ""),
      Reg("HKCU", t, "Empty", "filled", {{"onlyIfAbsent", true}}),
      Reg("HKCU", t, "Kept", "old"),
      Reg("HKCU", t, "Kept", "new", {{"onlyIfAbsent", true}}),
      Reg("HKCU", t, "Long", std::string(40, 'L')),
      Reg("HKCU", t, "Long", "new", {{"onlyIfAbsent", true}}),
      Reg("HKCU", t, "Zero", "0", {{"dword", true}}),
      Reg("HKCU", t, "Zero", "7", {{"dword", true}, {"onlyIfAbsent", true}}),
      // The 64-bit prefix: only under HKLM, only at 10 characters or more.
      Reg("HKLM", "Software64\\Vendor\\Tool", "Wide", "64"),
      Reg("HKLM", "software64", "Bare", "64"),
      Reg("HKCU", "Software64\\Vendor", "Literal", "cu"),
      Reg("HKLM", "Software\\Vendor", "Narrow", "32"),
      // ".." is a key name like any other; a key that cannot be created skips only its entry.
      Reg("HKCU", "Software\\T\\..\\Dots", "D", "dots"),
      Reg("HKCU", "Software\\Locked\\Key", "L", "never"),
      Reg("HKCU", "Software\\T\\Bad\x01Name", "B", "never"),
      Reg("HKCU", t, "Line\nBreak", "never"),
      Reg("HKCU", t, "After", "written"),
      // Index 4 is the machine; 25 (and 5) the current user.
      Reg("HKLM_OR_HKCU", "Software\\Four", "F", "4"),
      Reg("25", "Software\\TwentyFive", "X", "25"),
      // Deletions: a value, a whole tree (in the 64-bit view), and a delete entry never writes.
      Reg("HKCU", t + "\\Gone\\A\\B", "V", "v"),
      Reg("HKCU", t + "\\Gone\\C", "V", "v"),
      Reg("HKCU", t + "\\Gone", "", "", {{"delete", true}}),
      Reg("HKCU", t, "Kept", "", {{"delete", true}}),
      Reg("HKCU", t, "Missing", "", {{"delete", true}}),
      Reg("HKLM", "Software64\\Vendor\\Tool\\Sub", "S", "s"),
      Reg("HKLM", "Software64\\Vendor\\Tool", "", "", {{"delete", true}}),
  };
  // Root 25 is given as a number.
  for (json& e : list)
    if (e["root"] == "25") e["root"] = 25;
  Install(Manifest({{"registry", list}}));

  const std::string cu = "HKEY_CURRENT_USER\\Software\\T";
  struct Row {
    std::string key, name, expected;
  };
  const std::vector<Row> rows = {
      {cu, "Text", Typed(plat::kRegSz, Sz("C:\\Apps\\Tool\\x"))},
      {cu, "Twelve", Typed(plat::kRegDword, Dword(12))},
      {cu, "Minus", Typed(plat::kRegDword, Dword(0xFFFFFFFF))},
      {cu, "Letters", Typed(plat::kRegDword, Dword(0))},
      {cu, "Hex", Typed(plat::kRegBinary, "\x0a\x0b\x0c")},
      {cu, "HexItems", Typed(plat::kRegBinary, "\x01\xff\x02")},
      {cu, "HexOdd", Typed(plat::kRegBinary, "\xab\x0c")},
      {cu, "HexEmpty", Typed(plat::kRegBinary, "")},
      {cu, "", Typed(plat::kRegSz, Sz("default"))},
      {cu, "Empty", Typed(plat::kRegSz, Sz("filled"))},
      {cu, "Long", Typed(plat::kRegSz, Sz(std::string(40, 'L')))},
      {cu, "Zero", Typed(plat::kRegDword, Dword(7))},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool", "Wide", "absent"},  // its tree was deleted at the end
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor\\Tool", "Wide", "absent"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE", "Bare", Typed(plat::kRegSz, Sz("64"))},
      {"HKEY_CURRENT_USER\\Software64\\Vendor", "Literal", Typed(plat::kRegSz, Sz("cu"))},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor", "Narrow", Typed(plat::kRegSz, Sz("32"))},
      {cu + "\\..\\Dots", "D", Typed(plat::kRegSz, Sz("dots"))},
      {cu, "After", Typed(plat::kRegSz, Sz("written"))},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Four", "F", Typed(plat::kRegSz, Sz("4"))},
      {"HKEY_CURRENT_USER\\Software\\TwentyFive", "X", Typed(plat::kRegSz, Sz("25"))},
      {cu, "Kept", "absent"},
      {cu, "Line\nBreak", "absent"},
  };
  for (const Row& r : rows) EXPECT_EQ(Value(r.key, r.name), r.expected) << r.key << " " << r.name;
  EXPECT_FALSE(KeyExists("HKEY_CURRENT_USER\\Software\\Locked\\Key"));
  EXPECT_FALSE(KeyExists(cu + "\\Gone")) << "the whole tree is deleted";
  EXPECT_FALSE(KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool")) << "deleted in the 64-bit view";
  EXPECT_TRUE(KeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor")) << "only the named key goes";
  // The key above the ".." key holds it as a subkey named "..", not as a way up.
  EXPECT_TRUE(KeyExists(cu + "\\..")) << "\"..\" is an ordinary key name";
}

// The 9x family has one view: the prefix is removed all the same, and deleting a key takes its
// subkeys with RegDeleteKeyA.
TEST_F(SystemLists, RegistryListOnWindows98) {
  NewMachine("98");
  json list = {
      Reg("HKLM", "Software64\\Vendor", "Wide", "64"),
      Reg("HKCU", "Software\\T\\Gone\\A\\B", "V", "v"),
      Reg("HKCU", "Software\\T\\Gone", "", "", {{"delete", true}}),
      Reg("HKCU", "Software\\T", "N", "5", {{"dword", true}}),
  };
  Install(Manifest({{"registry", list}}));
  EXPECT_EQ(Value("HKEY_LOCAL_MACHINE\\Software\\Vendor", "Wide"), Typed(plat::kRegSz, Sz("64")));
  EXPECT_FALSE(KeyExists("HKEY_CURRENT_USER\\Software\\T\\Gone"));
  EXPECT_EQ(Value("HKEY_CURRENT_USER\\Software\\T", "N"), Typed(plat::kRegDword, Dword(5)));
}

TEST_F(SystemLists, IniList) {
  NewMachine("10");
  machine().WriteFile("C:\\Windows\\tool.ini", "[Main]\r\nSet=yes\r\nEmptyOne=\r\n");
  json ini = {
      {{"file", "#Windows#\\tool.ini"}, {"section", "Main"}, {"key", "Set"}, {"value", "no"}, {"onlyIfAbsent", true}},
      {{"file", "#Windows#\\tool.ini"}, {"section", "Main"}, {"key", "EmptyOne"}, {"value", "filled"}, {"onlyIfAbsent", true}},
      {{"file", "#Windows#\\tool.ini"}, {"section", "Paths"}, {"key", "Home"}, {"value", "#InstallDir#"}},
      // A file of the package stands for its installed path.
      {{"file", "CONF\\Tool.INI"}, {"section", "S"}, {"key", "K"}, {"value", "v"}},
      // A file without a folder lies in the Windows folder.
      {{"file", "bare.ini"}, {"section", "B"}, {"key", "K"}, {"value", "b"}},
  };
  json files = {{{"source", {{"text", "[S]\r\nOld=1\r\n"}}}, {"path", "conf\\tool.ini"}}};
  Install(Manifest({{"ini", ini}, {"files", files}}));
  EXPECT_EQ(machine().ReadFile("C:\\Windows\\tool.ini"),
            "[Main]\r\nSet=yes\r\nEmptyOne=filled\r\n[Paths]\r\nHome=C:\\Apps\\Tool\r\n");
  EXPECT_EQ(machine().ReadFile("C:\\Apps\\Tool\\conf\\tool.ini"), "[S]\r\nOld=1\r\nK=v\r\n");
  EXPECT_EQ(machine().ReadFile("C:\\Windows\\bare.ini"), "[B]\r\nK=b\r\n");
}

// Root index 4 with two names: the machine's value, or the user's when the machine's key
// cannot be created; and the INI entry. The folder has no trailing backslash.
TEST_F(SystemLists, RememberedFolder) {
  json folders = {{"folderRegistry", {{"root", "HKLM_OR_HKCU"}, {"key", "Software\\Vendor\\Tool"}, {"value", "InstallDir\\UserDir"}}},
                  {"folderIni", {{"file", "#Windows#\\vendor.ini"}, {"section", "Tool"}, {"key", "Folder"}}}};
  NewMachine("10");
  Install(Manifest(folders));
  EXPECT_EQ(Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor\\Tool", "InstallDir"), Typed(plat::kRegSz, Sz(kFolder)));
  EXPECT_FALSE(KeyExists("HKEY_CURRENT_USER\\Software\\Vendor\\Tool"));
  EXPECT_EQ(machine().ReadFile("C:\\Windows\\vendor.ini"), std::string("[Tool]\r\nFolder=") + kFolder + "\r\n");

  NewMachine("10", [](json& m) { m["registry_faults"] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vendor"}; });
  Install(Manifest(folders));
  EXPECT_EQ(Value("HKEY_CURRENT_USER\\Software\\Vendor\\Tool", "UserDir"), Typed(plat::kRegSz, Sz(kFolder)));

  // Another index has no fallback; the 64-bit view flag reaches the machine's own Software key.
  json wide = {{"folderRegistry", {{"root", "HKLM"}, {"key", "Software\\Vendor\\Tool"}, {"value", "Dir"}}},
               {"flags", {"folderEditable", "folderValue64"}}};
  NewMachine("10");
  Install(Manifest(wide));
  EXPECT_EQ(Value("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool", "Dir"), Typed(plat::kRegSz, Sz(kFolder)));
}

json RegisteredManifest(json flags = {"folderEditable", "registerUninstall"}) {
  json files = {{{"source", {{"text", "tool"}}}, {"path", "tool.exe"}}, {{"path", "uninstall.exe"}, {"uninstaller", true}}};
  return Manifest({{"flags", flags},
                   {"files", files},
                   {"uninstaller", {{"text", "uninstaller image"}}},
                   {"publisher", "Vendor Ltd"},
                   {"version", "2.5"},
                   {"displayIcon", "#InstallDir#\\tool.exe,0"}});
}

// On the NT family without the machine flag the registration goes to the current user, and an
// older one of the machine loses its values; the key stays with its other values.
TEST_F(SystemLists, RegistrationMovesToTheCurrentUser) {
  NewMachine("7");
  plat::RegistryKey old;
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine), kUninstallKey, plat::kKeyAllAccess, &old, nullptr), 0u);
  for (const char* name : {"DisplayName", "UninstallString", "Publisher", "Comments"})
    plat::RegistrySetValue(old, name, plat::kRegSz, "old", 4);
  plat::RegistryCloseKey(old);

  Install(RegisteredManifest());
  const std::string machineKey = std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\") + (kUninstallKey + 9);
  for (const char* name : {"DisplayName", "UninstallString", "Publisher"}) EXPECT_EQ(Value(machineKey, name), "absent") << name;
  EXPECT_EQ(Value(machineKey, "Comments"), Typed(plat::kRegSz, Sz("old")));

  const std::string user = std::string("HKEY_CURRENT_USER\\") + kUninstallKey;
  const std::string quoted = "\"C:\\Apps\\Tool\\uninstall.exe\"";
  struct Row {
    const char* name;
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"DisplayName", Typed(plat::kRegSz, Sz("Tool"))},
      {"UninstallString", Typed(plat::kRegSz, Sz(quoted))},
      {"QuietUninstallString", Typed(plat::kRegSz, Sz(quoted + " /S"))},
      {"DisplayIcon", Typed(plat::kRegSz, Sz("C:\\Apps\\Tool\\tool.exe,0"))},
      {"DisplayVersion", Typed(plat::kRegSz, Sz("2.5"))},
      {"Publisher", Typed(plat::kRegSz, Sz("Vendor Ltd"))},
      {"InstallLocation", Typed(plat::kRegSz, Sz(kFolder))},
      {"EstimatedSize", Typed(plat::kRegDword, Dword(1))},
      {"NoModify", Typed(plat::kRegDword, Dword(1))},
      {"NoRepair", Typed(plat::kRegDword, Dword(1))},
  };
  for (const Row& r : rows) EXPECT_EQ(Value(user, r.name), r.expected) << r.name;
}

// With the machine flag the registration stays in HKEY_LOCAL_MACHINE (a 32-bit program's view);
// the 9x family ignores the flag; a machine key that cannot be created falls back to the user.
TEST_F(SystemLists, RegistrationInTheMachine) {
  NewMachine("10");
  Install(RegisteredManifest({"folderEditable", "registerUninstall", "registrationInMachine"}));
  const std::string wow = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tool";
  EXPECT_EQ(Value(wow, "DisplayName"), Typed(plat::kRegSz, Sz("Tool")));
  EXPECT_FALSE(KeyExists(std::string("HKEY_CURRENT_USER\\") + kUninstallKey));

  NewMachine("98");
  Install(RegisteredManifest());
  EXPECT_EQ(Value(std::string("HKEY_LOCAL_MACHINE\\") + kUninstallKey, "UninstallString"),
            Typed(plat::kRegSz, Sz("\"C:\\Apps\\Tool\\uninstall.exe\"")));

  NewMachine("10", [](json& m) { m["registry_faults"] = {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft"}; });
  Install(RegisteredManifest({"folderEditable", "registerUninstall", "registrationInMachine"}));
  EXPECT_EQ(Value(std::string("HKEY_CURRENT_USER\\") + kUninstallKey, "DisplayName"), Typed(plat::kRegSz, Sz("Tool")));

  // Without the flag nothing is registered, and without an uninstaller neither.
  NewMachine("10");
  Install(RegisteredManifest({"folderEditable"}));
  EXPECT_FALSE(KeyExists(std::string("HKEY_CURRENT_USER\\") + kUninstallKey));
  EXPECT_FALSE(KeyExists(wow));
}

// Two products installing the same shared file count 2; a machine without the SharedDLLs key
// keeps no count.
TEST_F(SystemLists, SharedFileCounts) {
  auto product = [](const std::string& name) {
    json files = {{{"source", {{"text", "shared"}}}, {"path", "common.dll"}, {"destination", "shared"}, {"flags", {"sharedCount"}}}};
    json m = Manifest({{"files", files}});
    m["product"] = name;
    m["defaultFolder"] = "C:\\Apps\\" + name;
    return m;
  };
  const std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
  NewMachine("10");
  Install(product("One"));
  Install(product("Two"));
  EXPECT_EQ(Value(key, "C:\\Windows\\system32\\common.dll"), Typed(plat::kRegDword, Dword(2)));

  NewMachine("10");
  ASSERT_EQ(plat::RegistryDeleteKey(plat::RootKey(plat::kHkeyLocalMachine), "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0), 0u);
  Install(product("One"));
  EXPECT_FALSE(KeyExists(key));
}

}  // namespace

namespace {

// Lists as the package stores them (scrambled), put in place of the active language's list.
std::string Scrambled(std::string list, uint8_t constant) {
  for (size_t i = 0; i < list.size(); ++i) list[i] = static_cast<char>(static_cast<uint8_t>(list[i]) ^ static_cast<uint8_t>(i + constant));
  return list;
}

void UseList(Block* block, const std::string& bytes) {
  FreeBlock(block->data);
  block->data = static_cast<uint8_t*>(AllocRetry(bytes.size()));  // exactly its size: a read past it is caught
  memcpy(block->data, bytes.data(), bytes.size());
  block->size = static_cast<uint32_t>(bytes.size());
  g_package.unscrambledLists[0] = 0;
}

std::string U16(uint16_t v) { return std::string{char(v), char(v >> 8)}; }
std::string RegistryEntryBytes(const std::string& name, const std::string& data = "d") {
  return Dword(1) + '\0' + std::string("Software\\Broken") + '\0' + name + '\0' + data + '\0';
}

class MalformedLists : public ::testing::Test {
 protected:
  TestMachine machine_{"10"};
  // The values of HKCU\Software\Broken afterwards, by name.
  std::vector<std::string> Written() {
    std::vector<std::string> names;
    plat::RegistryKey key;
    if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyCurrentUser), "Software\\Broken", plat::kKeyRead, &key) != 0) return names;
    for (const char* n : {"one", "two", "three"}) {
      uint32_t size = 0;
      if (plat::RegistryQueryValue(key, n, nullptr, nullptr, &size) == 0) names.push_back(n);
    }
    plat::RegistryCloseKey(key);
    return names;
  }
  ~MalformedLists() override { FreePackage(); }
};

// A list ends where it breaks: the entries before are carried out, nothing is read past the
// payload (the sanitizer build checks), and the other lists are not affected.
TEST_F(MalformedLists, RegistryListEndsWhereItBreaks) {
  g_run.activeLanguage = 0;
  g_package.languages[0].block.data = nullptr;
  struct Case {
    const char* what;
    std::string list;
    std::vector<std::string> written;
  };
  const std::string one = RegistryEntryBytes("one"), two = RegistryEntryBytes("two");
  const std::vector<Case> cases = {
      {"a count larger than the entries", U16(3) + one + two, {"one", "two"}},
      {"a count of 0", U16(0) + one, {}},
      {"only part of the count", std::string(1, '\1'), {}},
      {"a root index cut short", U16(2) + one + std::string(3, '\0'), {"one"}},
      {"a last text without its NUL", U16(2) + one + two.substr(0, two.size() - 1), {"one"}},
      {"a name without its NUL", U16(2) + one + Dword(1) + '\0' + "Software\\Broken" + '\0' + "two", {"one"}},
      {"bytes after the last entry", U16(1) + one + "junk", {"one"}},
  };
  for (const Case& c : cases) {
    plat::RegistryDeleteKey(plat::RootKey(plat::kHkeyCurrentUser), "Software\\Broken", 0);
    UseList(&g_package.registryLists[0], Scrambled(c.list, scramble::kRegistryList));
    ApplyRegistryList();
    EXPECT_EQ(Written(), c.written) << c.what;
    // Applied once per run: a second call finds the list already unscrambled and does the same.
    plat::RegistryDeleteKey(plat::RootKey(plat::kHkeyCurrentUser), "Software\\Broken", 0);
    ApplyRegistryList();
    EXPECT_EQ(Written(), c.written) << c.what << " (applied again)";
  }
}

TEST_F(MalformedLists, IniListEndsWhereItBreaks) {
  g_run.activeLanguage = 0;
  auto entry = [](const std::string& key) { return std::string(1, '\0') + "C:\\b.ini" + '\0' + "S" + '\0' + key + '\0' + "v" + '\0'; };
  std::string list = U16(4) + entry("one") + entry("two") + entry("three").substr(0, 12);
  UseList(&g_package.iniLists[0], Scrambled(list, scramble::kIniList));
  ApplyIniList();
  EXPECT_EQ(machine_.ReadFile("C:\\b.ini"), "[S]\r\none=v\r\ntwo=v\r\n");
}

}  // namespace
