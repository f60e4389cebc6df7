// The registry on the simulated machine: Windows' results, registry.reg as the machine's
// lasting state, the 32-bit view of 64-bit machines, the NT and 9x families, faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <stdexcept>

#include "platform/registry.h"
#include "platform/sim/registry.h"
#include "platform/sim/registry_tree.h"
#include "scenario/sim_machine.h"

namespace fs = std::filesystem;
using plat::RegistryKey;
using plat::RootKey;

namespace {

// Win32 error codes that the plat layer returns; where no named constant exists, the tests compare
// against these.
constexpr uint32_t kHklm = plat::kHkeyLocalMachine;
constexpr uint32_t kHkcu = plat::kHkeyCurrentUser;
constexpr uint32_t kBadPathname = 161;
constexpr uint32_t kKeyDeleted = 1018;
constexpr uint32_t kRegistryIoFailed = 1016;

// REG_SZ data as the tests store it, the text plus one terminating null, so every size includes
// it.
std::string Sz(const std::string& text) { return text + '\0'; }

// Creates or opens the key with the given rights and throws on any nonzero result, so a failed
// create stops the test at that line; the created flag is not asked for.
RegistryKey Create(uint32_t root, const char* subkey, uint32_t access = plat::kKeyAllAccess) {
  RegistryKey key = nullptr;
  uint32_t r = plat::RegistryCreateKey(RootKey(root), subkey, access, &key, nullptr);
  if (r) throw std::runtime_error("create " + std::string(subkey) + ": " + std::to_string(r));
  return key;
}

// Returns the raw result so tests can expect failures; a refused open leaves the output key null,
// as SubkeyNamesAsWindowsTakesThem checks.
uint32_t Open(uint32_t root, const char* subkey, uint32_t access, RegistryKey* key) {
  return plat::RegistryOpenKey(RootKey(root), subkey, access, key);
}

// The size is data.size(), so embedded nulls and a missing terminator are stored exactly as given.
uint32_t Set(RegistryKey key, const char* name, uint32_t type, const std::string& data) {
  return plat::RegistrySetValue(key, name, type, data.data(), static_cast<uint32_t>(data.size()));
}

// The value's type and bytes, or "error N".
std::string Query(RegistryKey key, const char* name, uint32_t* type = nullptr) {
  // Two calls: the first, with no buffer, learns the size, and the second fills a buffer of that
  // size; the result is cut to the size the second call reports. Any failure becomes "error N", so
  // a deleted key reads as "error 1018".
  uint32_t size = 0;
  uint32_t r = plat::RegistryQueryValue(key, name, type, nullptr, &size);
  if (r) return "error " + std::to_string(r);
  std::string data(size, '\0');
  r = plat::RegistryQueryValue(key, name, type, data.data(), &size);
  return r ? "error " + std::to_string(r) : data.substr(0, size);
}

// Enumerates from index 0 until a call fails; the loop must end on no-more-items, so any other
// error fails the test. Names of more than 255 characters would not fit the buffer.
std::vector<std::string> Subkeys(RegistryKey key) {
  std::vector<std::string> names;
  char name[256];
  uint32_t r;
  for (uint32_t i = 0; (r = plat::RegistryEnumKey(key, i, name, sizeof name)) == 0; ++i) names.push_back(name);
  EXPECT_EQ(r, plat::kErrorNoMoreItems);
  return names;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The machine's lasting registry state is the registry.reg file in its folder.
std::string RegistryFile(const TestMachine& m) { return ReadText(m.folder() + "/registry.reg"); }

// Opens the machine folder again, so later calls see what registry.reg holds on disk rather than
// what the earlier session held.
void Reopen(const TestMachine& m) {
  std::string error;
  if (!sim::OpenMachine(m.folder(), &error)) throw std::runtime_error(error);
}

// An independent check of the REGEDIT4 grammar, line by line (no line breaks inside strings).
void ExpectRegedit4(const std::string& text) {
  // Checks without the simulation's parser: the text must start with the REGEDIT4 line and a blank
  // line, and every later non-blank line must be a key header or, once a key has been seen, a
  // value line.
  ASSERT_EQ(text.rfind("REGEDIT4\n\n", 0), 0u) << text;
  // A key header: one of four roots, then any number of non-empty names, each after a backslash.
  static const std::regex kKey(R"(\[HKEY_(CLASSES_ROOT|CURRENT_USER|LOCAL_MACHINE|USERS)(\\[^\\]+)*\])");
  static const std::regex kValue(
      R"((@|"([^"\\]|\\["\\])*")=("([^"\\]|\\["\\])*"|dword:[0-9a-f]{8}|hex(\([0-9a-f]+\))?:([0-9a-f]{2}(,[0-9a-f]{2})*)?))");
  // substr(10) skips the ten characters of REGEDIT4 and the two newlines checked above.
  std::istringstream in(text.substr(10));
  std::string line, logical;
  bool inKey = false;
  while (std::getline(in, line)) {
    logical += line;
    if (!logical.empty() && logical.back() == '\\') {  // a hex list goes on on the next line
      logical.pop_back();
      continue;
    }
    // Continuation lines start with two blanks, so "01,02,\" followed by "  03" joins as "01,02,
    // 03" and becomes "01,02,03" before it is matched.
    std::string l = std::regex_replace(logical, std::regex(",  "), ",");
    logical.clear();
    if (l.empty()) continue;
    if (std::regex_match(l, kKey)) {
      inKey = true;
    } else {
      EXPECT_TRUE(inKey && std::regex_match(l, kValue)) << "not REGEDIT4: " << l;
    }
  }
}

TEST(Registry, EveryValueTypeSurvivesRegistryReg) {
  TestMachine m("10");
  // 100 bytes of i * 7 truncated to a char, giving 00, 07, 0e, 15 and so on, which is how the Long
  // line has to begin.
  const std::string binary = [] {
    std::string b;
    for (int i = 0; i < 100; ++i) b.push_back(static_cast<char>(i * 7));
    return b;
  }();
  // Each case is a value, its type and bytes, and the text expected in registry.reg. A dword is
  // its four little-endian bytes read as a number, so 78 56 34 f2 gives dword:f2345678; type 11 is
  // written as hex(b).
  struct Case {
    const char* name;
    uint32_t type;
    std::string data;
    const char* inFile;  // the line registry.reg holds for it (its start for long ones)
  } cases[] = {
      {"", plat::kRegSz, Sz("the default"), "@=\"the default\""},
      {"Path", plat::kRegSz, Sz("C:\\Program Files\\Demo \"Quoted\""), R"("Path"="C:\\Program Files\\Demo \"Quoted\"")"},
      {"Empty", plat::kRegSz, Sz(""), R"("Empty"="")"},
      {"Count", plat::kRegDword, std::string("\x2a\0\0\0", 4), R"("Count"=dword:0000002a)"},
      {"Big", plat::kRegDword, "\x78\x56\x34\xf2", R"("Big"=dword:f2345678)"},
      {"Blob", plat::kRegBinary, std::string("\x01\x02\xff\x00", 4), R"("Blob"=hex:01,02,ff,00)"},
      {"Long", plat::kRegBinary, binary, R"("Long"=hex:00,07,0e,15,)"},
      {"NoBytes", plat::kRegBinary, "", R"("NoBytes"=hex:)"},
      {"Expand", plat::kRegExpandSz, Sz("%SystemRoot%\\x"), R"("Expand"=hex(2):25,53,79,73,74,65,6d,52,6f,6f,74,25,5c,78,00)"},
      {"List", plat::kRegMultiSz, std::string("a\0bc\0\0", 6), R"("List"=hex(7):61,00,62,63,00,00)"},
      // What a quoted string cannot carry goes as bytes, so nothing is lost.
      {"Unterminated", plat::kRegSz, "abc", R"("Unterminated"=hex(1):61,62,63)"},
      {"TwoStrings", plat::kRegSz, std::string("a\0b\0", 4), R"("TwoStrings"=hex(1):61,00,62,00)"},
      {"ShortDword", plat::kRegDword, "\x01\x02", R"("ShortDword"=hex(4):01,02)"},
      {"Qword", 11, "12345678", R"("Qword"=hex(b):31,32,33,34,35,36,37,38)"},
  };
  RegistryKey key = Create(kHkcu, "Software\\Vizodiz Test\\Types");
  for (const Case& c : cases) {
    ASSERT_EQ(Set(key, c.name, c.type, c.data), 0u) << c.name;
    // Written at once: a process that ends without closing the key loses nothing.
    EXPECT_NE(RegistryFile(m).find(c.inFile), std::string::npos) << c.name << "\n" << RegistryFile(m);
  }
  plat::RegistryCloseKey(key);
  std::string text = RegistryFile(m);
  ExpectRegedit4(text);
  // After the key is closed, the whole file must follow REGEDIT4, and the key's section must start
  // after a blank line with its header followed first by the default value.
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Vizodiz Test\\Types]\n@=\"the default\"\n"), std::string::npos);

  // Another machine folder with this registry.reg reads every value back, type and bytes.
  fs::path copy = fs::path(m.folder()).string() + "-copy";
  fs::copy(m.folder(), copy, fs::copy_options::recursive);
  std::string error;
  // OpenMachine switches the simulated machine to the copy, so the opens that follow read the
  // copied registry.reg.
  ASSERT_TRUE(sim::OpenMachine(copy.string(), &error)) << error;
  ASSERT_EQ(Open(kHkcu, "Software\\Vizodiz Test\\Types", plat::kKeyRead, &key), 0u);
  for (const Case& c : cases) {
    uint32_t type = 0;
    // Type and bytes must match exactly, including the unterminated string, the embedded nulls and
    // the short dword.
    EXPECT_EQ(Query(key, c.name, &type), c.data) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
  }
  plat::RegistryCloseKey(key);
  EXPECT_EQ(ReadText((copy / "registry.reg").string()), text) << "reading alone does not rewrite the file";
  fs::remove_all(copy);
}

TEST(Registry, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
  TestMachine m("xp");
  RegistryKey key = Create(kHkcu, "Software\\MixedCase App\\Sub Key");
  ASSERT_EQ(Set(key, "InstallDir", plat::kRegSz, Sz("C:\\One")), 0u);
  // The same value under another spelling: the data is replaced, but the name keeps its first
  // spelling, as RegistryValueNames shows below.
  ASSERT_EQ(Set(key, "INSTALLDIR", plat::kRegSz, Sz("C:\\Two")), 0u) << "the same value, another spelling";
  plat::RegistryCloseKey(key);

  // created starts true so the test can see the call set it to false for a key that already
  // exists.
  bool created = true;
  ASSERT_EQ(plat::RegistryCreateKey(RootKey(kHkcu), "SOFTWARE\\mixedcase app\\SUB KEY", plat::kKeyAllAccess, &key, &created), 0u);
  EXPECT_FALSE(created);
  EXPECT_EQ(Query(key, "installdir"), Sz("C:\\Two"));
  // A lookup path in any case finds the key, and the name list gives the spelling the value was
  // stored with.
  EXPECT_EQ(sim::RegistryValueNames("hkey_current_user\\software\\MIXEDCASE APP\\sub key"),
            std::vector<std::string>{"InstallDir"});
  EXPECT_EQ(plat::RegistryDeleteValue(key, "installDIR"), 0u);
  EXPECT_EQ(Query(key, "InstallDir"), "error 2");
  // After the delete, setting the value again stores the new spelling, and that spelling is what
  // the file shows.
  ASSERT_EQ(Set(key, "installdir", plat::kRegSz, Sz("C:\\Three")), 0u);
  plat::RegistryCloseKey(key);

  std::string text = RegistryFile(m);
  // The key path keeps the case it was created with, even though it was reopened in other cases;
  // the backslash in the data is doubled in the file.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\MixedCase App\\Sub Key]\n\"installdir\"=\"C:\\\\Three\"\n"),
            std::string::npos)
      << text;
  // Opened in lower case, the parent still lists the subkey under the spelling it was created
  // with.
  ASSERT_EQ(Open(kHkcu, "software", plat::kKeyRead, &key), 0u);
  std::vector<std::string> subkeys = Subkeys(key);
  EXPECT_NE(std::find(subkeys.begin(), subkeys.end(), "MixedCase App"), subkeys.end());
  plat::RegistryCloseKey(key);
}

TEST(Registry, SubkeyNamesAsWindowsTakesThem) {
  TestMachine m("xp");
  RegistryKey key = nullptr;
  // A leading backslash is refused with the bad-pathname code for both create and open, and the
  // output key stays null.
  EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHkcu), "\\Software\\Lead", plat::kKeyAllAccess, &key, nullptr), kBadPathname);
  EXPECT_EQ(Open(kHkcu, "\\Software", plat::kKeyRead, &key), kBadPathname);
  EXPECT_EQ(key, nullptr);
  // Repeated and trailing backslashes name the same key.
  plat::RegistryCloseKey(Create(kHkcu, "Software\\\\Doubled\\Trailing\\"));
  EXPECT_TRUE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Doubled\\Trailing"));
  EXPECT_EQ(sim::RegistrySubkeyNames("HKEY_CURRENT_USER\\Software\\Doubled"), std::vector<std::string>{"Trailing"});
  // registry.reg has no way to write a line break in a key name.
  EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHkcu), "Software\\Two\nLines", plat::kKeyAllAccess, &key, nullptr),
            plat::kErrorInvalidParameter);
  EXPECT_FALSE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Two\nLines"));
  // A root value that the simulation does not know is refused as an invalid handle.
  EXPECT_EQ(Open(0x80000009u, "Software", plat::kKeyRead, &key), plat::kErrorInvalidHandle);
  // A missing key in the middle of the path gives file-not-found, the same as a missing last key.
  EXPECT_EQ(Open(kHkcu, "Software\\Missing\\Deeper", plat::kKeyRead, &key), plat::kErrorFileNotFound);
}

// One machine for the view tests: the preset, the bits written into machine.json, and whether
// HKLM\Software is redirected to WOW6432Node on it.
struct ViewCase {
  const char* preset;
  int bits;
  bool redirected;
};

// Lets gtest print a case as, for example, "Windows 10, 64-bit" in its messages.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << "Windows " << c.preset << ", " << c.bits << "-bit"; }

class RegistryViews : public testing::TestWithParam<ViewCase> {};

TEST_P(RegistryViews, SoftwareOfTheLocalMachineIsRedirectedOnlyFor64BitNt) {
  // The TestMachine lambda captures nothing, so the parameter's bits reach it through this static,
  // which is set before the machine is made.
  static int bits;
  bits = GetParam().bits;
  TestMachine m(GetParam().preset, [](nlohmann::json& j) { j["bits"] = bits; });
  const bool redirected = GetParam().redirected;
  const std::string wow = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Vizodiz\\Probe";
  const std::string real = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Vizodiz\\Probe";

  // With no view flag, the key goes under WOW6432Node where redirection applies and to the real
  // path elsewhere; both existence checks below follow from that.
  RegistryKey key = Create(kHklm, "Software\\Vizodiz\\Probe");
  ASSERT_EQ(Set(key, "View", plat::kRegSz, Sz("default")), 0u);
  plat::RegistryCloseKey(key);
  EXPECT_EQ(sim::RegistryKeyExists(wow), redirected);
  EXPECT_EQ(sim::RegistryKeyExists(real), !redirected);
  // The name RegistryKeyName gives keeps the caller's Software spelling and adds WOW6432Node only
  // where redirection applies.
  EXPECT_EQ(sim::RegistryKeyName(kHklm, "Software\\Vizodiz\\Probe", false),
            redirected ? "HKEY_LOCAL_MACHINE\\Software\\WOW6432Node\\Vizodiz\\Probe"
                       : "HKEY_LOCAL_MACHINE\\Software\\Vizodiz\\Probe");

  // The 64-bit flag reaches the real key on every machine; where there is no redirection it is the
  // same key as before, so View is overwritten with 64.
  key = Create(kHklm, "Software\\Vizodiz\\Probe", plat::kKeyAllAccess | plat::kKeyWow64_64Key);
  ASSERT_EQ(Set(key, "View", plat::kRegSz, Sz("64")), 0u);
  plat::RegistryCloseKey(key);
  std::string data;
  // Read directly from the simulated tree, with the value name in another case.
  ASSERT_TRUE(sim::RegistryReadValue(real, "view", nullptr, &data));
  EXPECT_EQ(data, Sz("64"));
  ASSERT_EQ(Open(kHklm, "Software\\Vizodiz\\Probe", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Query(key, "View"), Sz(redirected ? "default" : "64")) << "the 64-bit view is apart only on 64-bit NT";
  plat::RegistryCloseKey(key);

  // A key opened in the 64-bit view opens its subkeys there too; the 32-bit flag forces the other view.
  ASSERT_EQ(Open(kHklm, "SOFTWARE", plat::kKeyRead | plat::kKeyWow64_64Key, &key), 0u);
  RegistryKey sub;
  ASSERT_EQ(plat::RegistryOpenKey(key, "Vizodiz\\Probe", plat::kKeyRead, &sub), 0u);
  EXPECT_EQ(Query(sub, "View"), Sz("64"));
  plat::RegistryCloseKey(sub);
  ASSERT_EQ(plat::RegistryOpenKey(key, "Vizodiz\\Probe", plat::kKeyRead | plat::kKeyWow64_32Key, &sub), 0u);
  EXPECT_EQ(Query(sub, "View"), Sz(redirected ? "default" : "64"));
  plat::RegistryCloseKey(sub);
  plat::RegistryCloseKey(key);

  // Naming WOW6432Node outright does not redirect twice; the current user's keys are never redirected.
  if (redirected) {
    // On redirected machines a path that names WOW6432Node is taken as it is and not redirected a
    // second time.
    ASSERT_EQ(Open(kHklm, "Software\\WOW6432Node\\Vizodiz\\Probe", plat::kKeyRead, &key), 0u);
    EXPECT_EQ(Query(key, "View"), Sz("default"));
    plat::RegistryCloseKey(key);
  }
  plat::RegistryCloseKey(Create(kHkcu, "Software\\Vizodiz\\User"));
  EXPECT_TRUE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Vizodiz\\User"));

  // RegDeleteKeyEx's view.
  EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), "Software\\Vizodiz\\Probe", plat::kKeyWow64_64Key), 0u);
  EXPECT_FALSE(sim::RegistryKeyExists(real));
  EXPECT_EQ(sim::RegistryKeyExists(wow), redirected);
  EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), "Software\\Vizodiz\\Probe", 0), redirected ? 0u : plat::kErrorFileNotFound);
  EXPECT_FALSE(sim::RegistryKeyExists(wow));

  // Both views at once: refused where there are two.
  uint32_t both = plat::kKeyRead | plat::kKeyWow64_64Key | plat::kKeyWow64_32Key;
  uint32_t r = Open(kHklm, "Software", both, &key);
  EXPECT_EQ(r, redirected ? plat::kErrorInvalidParameter : 0u);
  if (r == 0) plat::RegistryCloseKey(key);
}

TEST_P(RegistryViews, FreshMachineHasTheProgramFoldersOfItsView) {
  static int bits;
  bits = GetParam().bits;
  TestMachine m(GetParam().preset, [](nlohmann::json& j) { j["bits"] = bits; });
  RegistryKey key;
  ASSERT_EQ(Open(kHklm, "Software\\Microsoft\\Windows\\CurrentVersion", plat::kKeyRead, &key), 0u);
  // The default view's ProgramFilesDir is the x86 folder on redirected machines and the plain
  // folder elsewhere; the 64-bit view always gives C:\Program Files.
  const char* programFiles = GetParam().redirected ? "C:\\Program Files (x86)" : "C:\\Program Files";
  EXPECT_EQ(Query(key, "ProgramFilesDir"), Sz(programFiles));
  EXPECT_EQ(Query(key, "CommonFilesDir"), Sz(std::string(programFiles) + "\\Common Files"));
  plat::RegistryCloseKey(key);
  ASSERT_EQ(Open(kHklm, "Software\\Microsoft\\Windows\\CurrentVersion", plat::kKeyRead | plat::kKeyWow64_64Key, &key), 0u);
  EXPECT_EQ(Query(key, "ProgramFilesDir"), Sz("C:\\Program Files"));
  // The usual CurrentVersion subkeys must be present; other subkeys may be present as well.
  std::vector<std::string> subkeys = Subkeys(key);
  for (const char* k : {"App Paths", "Run", "RunOnce", "Uninstall"})
    EXPECT_NE(std::find(subkeys.begin(), subkeys.end(), k), subkeys.end()) << k;
  plat::RegistryCloseKey(key);
  EXPECT_EQ(Open(kHkcu, "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", plat::kKeyRead, &key), 0u);
  plat::RegistryCloseKey(key);
  ExpectRegedit4(RegistryFile(m));
}

// The 98 case has 64 bits but no redirection, so redirection needs the NT family as well as 64
// bits.
INSTANTIATE_TEST_SUITE_P(RegistryOn, RegistryViews,
                         testing::Values(ViewCase{"10", 64, true}, ViewCase{"7", 64, true}, ViewCase{"10", 32, false},
                                         ViewCase{"vista", 32, false}, ViewCase{"98", 64, false}, ViewCase{"95", 32, false}),
                         [](const testing::TestParamInfo<ViewCase>& i) {
                           // Test names such as Windows10_64bit are built from the preset and the
                           // bits.
                           return std::string("Windows") + i.param.preset + "_" + std::to_string(i.param.bits) + "bit";
                         });

TEST(Registry, DeletingAKeyWithSubkeysDependsOnTheFamily) {
  for (const char* preset : {"xp", "10", "98", "me"}) {
    TestMachine m(preset);
    // xp and 10 stand for the NT family here, and 98 and me for the 9x family.
    const bool nt = std::string(preset) == "xp" || std::string(preset) == "10";
    RegistryKey key = Create(kHkcu, "Software\\Tree\\Branch\\Leaf");
    ASSERT_EQ(Set(key, "v", plat::kRegDword, std::string(4, '\1')), 0u);
    plat::RegistryCloseKey(key);
    plat::RegistryCloseKey(Create(kHkcu, "Software\\Tree\\Sibling"));

    // NT refuses to delete a key that still has subkeys and leaves the whole tree both in the
    // simulation and in registry.reg; 9x deletes the whole tree at once.
    EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "Software\\Tree", 0), nt ? plat::kErrorAccessDenied : 0u) << preset;
    EXPECT_EQ(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Tree\\Branch\\Leaf"), nt) << preset;
    EXPECT_EQ(RegistryFile(m).find("Leaf]") != std::string::npos, nt) << preset;
    if (nt) {
      // On NT the tree is taken apart leaf first, with names in any case, and only the untouched
      // Sibling remains.
      EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "software\\tree\\BRANCH\\leaf", 0), 0u);
      EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "Software\\Tree\\Branch", 0), 0u);
      EXPECT_EQ(sim::RegistrySubkeyNames("HKEY_CURRENT_USER\\Software\\Tree"), std::vector<std::string>{"Sibling"});
    }
    // By this point Branch is gone in both families, so deleting it again gives file-not-found.
    EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "Software\\Tree\\Branch", 0), plat::kErrorFileNotFound) << preset;
    EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "Software\\No\\Such", 0), plat::kErrorFileNotFound) << preset;
    // An empty subkey under a root would delete the root itself, so it is refused; a null subkey
    // is a parameter error.
    EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHkcu), "", 0), plat::kErrorAccessDenied) << "a root key";
    EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), nullptr, 0), plat::kErrorInvalidParameter);
    EXPECT_TRUE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software"));
  }
}

TEST(Registry, AHandleWhoseKeyWasDeletedFailsCleanly) {
  TestMachine m("10");
  RegistryKey held = Create(kHkcu, "Software\\Held\\Inner");
  RegistryKey parent = Create(kHkcu, "Software\\Held");
  RegistryKey other;
  ASSERT_EQ(Open(kHkcu, "Software\\Held\\Inner", plat::kKeyAllAccess, &other), 0u);
  // held and other name the same key, so deleting it through other leaves held pointing at a
  // deleted key.
  ASSERT_EQ(plat::RegistryDeleteKey(other, "", 0), 0u) << "an empty name deletes the key itself";
  char name[32];
  RegistryKey sub;
  // Every operation through held now fails with the key-deleted code rather than acting on the
  // missing key.
  EXPECT_EQ(Set(held, "x", plat::kRegSz, Sz("x")), kKeyDeleted);
  EXPECT_EQ(Query(held, "x"), "error 1018");
  EXPECT_EQ(plat::RegistryEnumKey(held, 0, name, sizeof name), kKeyDeleted);
  EXPECT_EQ(plat::RegistryCreateKey(held, "Child", plat::kKeyAllAccess, &sub, nullptr), kKeyDeleted);
  EXPECT_FALSE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Held\\Inner")) << "nothing created through it";
  // The key made again is another key: the old handle stays dead, a new one works.
  plat::RegistryCloseKey(Create(kHkcu, "Software\\Held\\Inner"));
  EXPECT_EQ(Set(held, "x", plat::kRegSz, Sz("x")), kKeyDeleted);
  EXPECT_EQ(Subkeys(parent), std::vector<std::string>{"Inner"});
  plat::RegistryCloseKey(held);
  plat::RegistryCloseKey(other);

  // A closed handle is no handle; closing twice does nothing.
  plat::RegistryCloseKey(parent);
  plat::RegistryCloseKey(parent);
  EXPECT_EQ(Set(parent, "x", plat::kRegSz, Sz("x")), plat::kErrorInvalidHandle);
  EXPECT_EQ(plat::RegistryOpenKey(parent, "Inner", plat::kKeyRead, &sub), plat::kErrorInvalidHandle);
  // A pointer that was never a handle gives error 6, the invalid-handle code.
  EXPECT_EQ(Query(reinterpret_cast<RegistryKey>(uintptr_t{0x1234567}), "x"), "error 6");

  // Handles do not carry over to another machine.
  RegistryKey stale = Create(kHkcu, "Software\\Held");
  TestMachine next("10");
  EXPECT_EQ(Query(stale, "x"), "error 6");
  plat::RegistryCloseKey(stale);
}

TEST(Registry, QueryValueGivesSizesAsWindowsDoes) {
  TestMachine m("xp");
  RegistryKey key = Create(kHkcu, "Software\\Sizes");
  ASSERT_EQ(Set(key, "Text", plat::kRegSz, Sz("hello")), 0u);
  uint32_t type = 0, size = 0;
  EXPECT_EQ(plat::RegistryQueryValue(key, "Text", &type, nullptr, &size), 0u);
  EXPECT_EQ(type, plat::kRegSz);
  EXPECT_EQ(size, 6u) << "the terminator counts";
  char buf[8];
  memset(buf, '#', sizeof buf);
  size = 5;
  type = 0;
  // A buffer one byte too small fails with more-data, reports the size needed and the type, and
  // leaves the buffer untouched.
  EXPECT_EQ(plat::RegistryQueryValue(key, "Text", &type, buf, &size), plat::kErrorMoreData);
  EXPECT_EQ(size, 6u) << "the size needed";
  EXPECT_EQ(type, plat::kRegSz);
  EXPECT_EQ(std::string(buf, 8), "########") << "nothing written on ERROR_MORE_DATA";
  size = 6;
  EXPECT_EQ(plat::RegistryQueryValue(key, "Text", nullptr, buf, &size), 0u);
  EXPECT_EQ(std::string(buf, 8), std::string("hello\0##", 8));
  EXPECT_EQ(plat::RegistryQueryValue(key, "Text", nullptr, nullptr, nullptr), 0u) << "existence only";
  // A buffer with no size to go with it is a parameter error.
  EXPECT_EQ(plat::RegistryQueryValue(key, "Text", nullptr, buf, nullptr), plat::kErrorInvalidParameter);
  size = sizeof buf;
  EXPECT_EQ(plat::RegistryQueryValue(key, "Missing", &type, buf, &size), plat::kErrorFileNotFound);
  EXPECT_EQ(plat::RegistryQueryValue(key, nullptr, &type, buf, &size), plat::kErrorFileNotFound) << "no default value yet";
  EXPECT_EQ(plat::RegistryDeleteValue(key, "Missing"), plat::kErrorFileNotFound);
  // The default value: a null name and an empty one are the same.
  ASSERT_EQ(Set(key, nullptr, plat::kRegSz, Sz("dflt")), 0u);
  EXPECT_EQ(Query(key, ""), Sz("dflt"));
  // Zero bytes with no buffer are accepted and store an empty binary value; four bytes with no
  // buffer are refused, and nothing is stored.
  ASSERT_EQ(plat::RegistrySetValue(key, "Zero", plat::kRegBinary, nullptr, 0), 0u);
  EXPECT_EQ(Query(key, "Zero"), "");
  EXPECT_EQ(plat::RegistrySetValue(key, "Bad", plat::kRegBinary, nullptr, 4), 998u) << "no data for a size";
  EXPECT_EQ(Query(key, "Bad"), "error 2");
  plat::RegistryCloseKey(key);
}

TEST(Registry, AccessRightsCountOnNtOnly) {
  for (const char* preset : {"2000", "98"}) {
    TestMachine m(preset);
    // 2000 is the NT family, which checks the rights a handle was opened with; on 98 any handle
    // can do anything.
    const bool nt = std::string(preset) == "2000";
    plat::RegistryCloseKey(Create(kHkcu, "Software\\Rights\\Sub"));
    RegistryKey reader, writer;
    ASSERT_EQ(Open(kHkcu, "Software\\Rights", plat::kKeyRead, &reader), 0u);
    // The writer has only the set-value right, so on NT it can set but cannot query or enumerate.
    ASSERT_EQ(Open(kHkcu, "Software\\Rights", plat::kKeySetValue, &writer), 0u);
    EXPECT_EQ(Set(reader, "v", plat::kRegSz, Sz("r")), nt ? plat::kErrorAccessDenied : 0u) << preset;
    EXPECT_EQ(plat::RegistryDeleteValue(reader, "v"), nt ? plat::kErrorAccessDenied : 0u) << preset;
    EXPECT_EQ(Set(writer, "v", plat::kRegSz, Sz("w")), 0u);
    EXPECT_EQ(Query(writer, "v"), nt ? "error 5" : Sz("w")) << preset;
    char name[16];
    EXPECT_EQ(plat::RegistryEnumKey(writer, 0, name, sizeof name), nt ? plat::kErrorAccessDenied : 0u) << preset;
    // The reader still sees what the writer stored.
    EXPECT_EQ(Query(reader, "v"), Sz("w"));
    plat::RegistryCloseKey(reader);
    plat::RegistryCloseKey(writer);
    // Generic rights stand for the key's own.
    ASSERT_EQ(Open(kHkcu, "Software\\Rights", 0x80000000u, &reader), 0u);
    EXPECT_EQ(Query(reader, "v"), Sz("w"));
    EXPECT_EQ(Set(reader, "v", plat::kRegSz, Sz("r")), nt ? plat::kErrorAccessDenied : 0u) << preset;
    plat::RegistryCloseKey(reader);
  }
}

TEST(Registry, EnumerationListsEverySubkeyOnceWithoutRegardToCase) {
  TestMachine m("10");
  // Six creates, but Bravo and bravo are one key, so there are five subkeys; enumeration sorts
  // them without regard to case and keeps the first spelling.
  for (const char* name : {"delta", "Alpha", "charlie", "Bravo", "ECHO", "bravo"})
    plat::RegistryCloseKey(Create(kHkcu, (std::string("Software\\Enum\\") + name).c_str()));
  RegistryKey key;
  ASSERT_EQ(Open(kHkcu, "Software\\Enum", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Subkeys(key), (std::vector<std::string>{"Alpha", "Bravo", "charlie", "delta", "ECHO"}));
  char name[8];
  EXPECT_EQ(plat::RegistryEnumKey(key, 2, name, 7), plat::kErrorMoreData) << "charlie and its terminator need 8";
  EXPECT_EQ(plat::RegistryEnumKey(key, 2, name, 8), 0u);
  EXPECT_STREQ(name, "charlie");
  // Index 5 is past the five keys.
  EXPECT_EQ(plat::RegistryEnumKey(key, 5, name, 8), plat::kErrorNoMoreItems);
  // A null name buffer is a parameter error, not a request for the size.
  EXPECT_EQ(plat::RegistryEnumKey(key, 0, nullptr, 8), plat::kErrorInvalidParameter);
  plat::RegistryCloseKey(key);
}

void LockSoftware(nlohmann::json& j) {
  // Marks HKLM\Software\Locked as faulty in machine.json; the tests below show that the fault
  // covers the key and everything under it.
  j["registry_faults"] = nlohmann::json::array({"HKEY_LOCAL_MACHINE\\Software\\Locked"});
}

TEST(Registry, FaultyKeysCannotBeCreatedOrWritten) {
  for (const char* preset : {"vista", "98"}) {
    TestMachine m(preset, LockSoftware);
    RegistryKey key = nullptr;
    bool created = true;
    // Refused even with read access when the key would have to be created; key stays null and
    // created is set to false.
    EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "Software\\Locked", plat::kKeyRead, &key, &created),
              plat::kErrorAccessDenied) << preset;
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(created);
    EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "SOFTWARE\\locked\\Deeper", plat::kKeyAllAccess, &key, nullptr),
              plat::kErrorAccessDenied) << "below a fault, in any spelling";
    EXPECT_FALSE(sim::RegistryKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked")) << preset;
    // Create throws on failure, so this line itself checks that a sibling whose name only starts
    // with Locked is not caught by the fault.
    plat::RegistryCloseKey(Create(kHklm, "Software\\Lockedness"));  // a neighbour whose name starts alike
  }
  // A locked key that exists can be read, not written.
  TestMachine m("vista", LockSoftware);
  // Appending to registry.reg puts Locked\Inner on the machine as though it had always been there,
  // and the next call reads it.
  std::ofstream(m.folder() + "/registry.reg", std::ios::app)
      << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked\\Inner]\n\"Kept\"=\"yes\"\n";
  const std::string before = RegistryFile(m);
  RegistryKey key;
  ASSERT_EQ(Open(kHklm, "Software\\Locked\\Inner", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Query(key, "Kept"), Sz("yes"));
  plat::RegistryCloseKey(key);
  // Creating with read access only opens the existing key, so it succeeds; any write right is
  // refused.
  ASSERT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "Software\\Locked\\Inner", plat::kKeyRead, &key, nullptr), 0u);
  plat::RegistryCloseKey(key);
  EXPECT_EQ(Open(kHklm, "Software\\Locked\\Inner", plat::kKeyWrite, &key), plat::kErrorAccessDenied);
  EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "Software\\Locked\\Inner", plat::kKeyAllAccess, &key, nullptr),
            plat::kErrorAccessDenied);
  EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), "Software\\Locked\\Inner", 0), plat::kErrorAccessDenied);
  EXPECT_EQ(RegistryFile(m), before) << "nothing changed";

  // On the 9x family nothing checks a handle's rights, but the fault still holds; a tree that
  // holds a locked key is not deleted, not even in part.
  TestMachine nine("98", LockSoftware);
  std::ofstream(nine.folder() + "/registry.reg", std::ios::app)
      << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Locked\\Inner]\n\"Kept\"=\"yes\"\n"
      << "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Open]\n";
  // Opened with read access, which 9x does not check, yet writes through the handle fail because
  // of the fault.
  ASSERT_EQ(Open(kHklm, "Software\\Locked\\Inner", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Set(key, "Kept", plat::kRegSz, Sz("no")), plat::kErrorAccessDenied);
  EXPECT_EQ(plat::RegistryDeleteValue(key, "Kept"), plat::kErrorAccessDenied);
  EXPECT_EQ(Query(key, "Kept"), Sz("yes"));
  plat::RegistryCloseKey(key);
  // Deleting Software would remove Locked, so nothing under it is deleted, Open included; Open on
  // its own can still be deleted.
  EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), "Software", 0), plat::kErrorAccessDenied);
  EXPECT_TRUE(sim::RegistryKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Open"));
  EXPECT_EQ(plat::RegistryDeleteKey(RootKey(kHklm), "Software\\Open", 0), 0u);
}

TEST(Registry, FaultsNameKeysAsStoredSoThe32BitViewHasItsOwn) {
  TestMachine m("10", [](nlohmann::json& j) {
    // The fault names the stored WOW6432Node path, so on 64-bit Windows 10 it blocks only the
    // default view, and the 64-bit view's Software\Locked can still be created.
    j["registry_faults"] = nlohmann::json::array({"HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Locked"});
  });
  RegistryKey key;
  EXPECT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "Software\\Locked", plat::kKeyAllAccess, &key, nullptr),
            plat::kErrorAccessDenied);
  ASSERT_EQ(plat::RegistryCreateKey(RootKey(kHklm), "Software\\Locked", plat::kKeyAllAccess | plat::kKeyWow64_64Key,
                                    &key, nullptr), 0u);
  plat::RegistryCloseKey(key);
}

TEST(Registry, AMachineWhoseRegistryCannotBeReadIsRefusedNotOverwritten) {
  // Each bad text paired with the part of the parse error it must contain; line numbers count from
  // 1 at the REGEDIT4 line.
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1: the file does not start with REGEDIT4"},
      {"Windows Registry Editor Version 5.00\n", "line 1: the file does not start with REGEDIT4"},
      {"REGEDIT4\n\n\"v\"=\"x\"\n", "line 3: a value before the first key"},
      {"REGEDIT4\n[HKEY_NOWHERE\\X]\n", "line 2: unknown root key"},
      {"REGEDIT4\n[HKEY_USERS\\A\\\\B]\n", "line 2: an empty name"},
      {"REGEDIT4\n[HKEY_USERS\\A\n", "line 2: a key name without its closing ]"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=\"C:\\Windows\"\n", "line 3: a backslash"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=\"open\n", "a string without its closing quote"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=dword:123456789\n", "line 3: dword:"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=hex:1,zz\n", "line 3: a byte"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=hex(x):00\n", "line 3: hex(type)"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=-\n", "line 3: a value that is not"},
      {"REGEDIT4\n[HKEY_USERS\\A]\n\"v\"=\"x\" trailing\n", "line 3: unexpected text"},
      {"REGEDIT4\n[HKEY_USERS\\A]\nv=1\n", "line 3: not a key, a value or a comment"},
  };
  for (const auto& c : cases) {
    sim::RegistryTree tree;
    std::string error;
    // The parser is called on its own, without a machine, and must reject each text.
    EXPECT_FALSE(sim::ParseRegistryText(c.text, &tree, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
  TestMachine m("xp");
  // cases[6] has an unescaped backslash inside a string, and the machine's registry.reg is
  // replaced with it.
  std::ofstream(m.folder() + "/registry.reg") << cases[6].text;
  RegistryKey key = nullptr;
  try {
    // The first registry call on that machine throws instead of returning an error, and
    // registry.reg is left as it was rather than being rewritten with a fresh registry.
    plat::RegistryCreateKey(RootKey(kHkcu), "Software\\New", plat::kKeyAllAccess, &key, nullptr);
    ADD_FAILURE() << "a registry.reg that cannot be read must stop the run";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("registry.reg: line 3"), std::string::npos) << e.what();
  }
  EXPECT_EQ(RegistryFile(m), cases[6].text);
}

TEST(Registry, TextThatRegeditWritesIsRead) {
  // CR LF line ends, comments, blank lines, hex lists broken over lines, upper-case digits,
  // names and data with the characters that need care.
  const std::string text =
      "REGEDIT4\r\n\r\n; a comment\r\n[hkey_current_user\\Software\\Odd ]Name=]\r\n"
      "\"Quote\\\"Back\\\\slash]=\"=\"two\r\nlines \\\"q\\\" \xe9\"\r\n"
      "\"Wrapped\"=hex:01,02,\\\r\n  03,FF\r\n"
      "\"Word\" = dword:2A\r\n"
      "@=\"\"\r\n";
  // The key name runs to the last ], so Odd ]Name= keeps its ] and =; the quoted value spans a CR
  // LF and keeps its \xe9 byte, and blanks around = are accepted.
  sim::RegistryTree tree;
  std::string error;
  ASSERT_TRUE(sim::ParseRegistryText(text, &tree, &error)) << error;
  // Find matches each name without regard to case.
  sim::RegistryNode* node = tree.Find({"HKEY_CURRENT_USER", "SOFTWARE", "odd ]name="});
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->name, "Odd ]Name=");
  // Four values, because the comment and the blank lines add none.
  ASSERT_EQ(node->values.size(), 4u);
  EXPECT_EQ(node->values[0].name, "Quote\"Back\\slash]=");
  EXPECT_EQ(node->values[0].data, Sz("two\r\nlines \"q\" \xe9"));
  EXPECT_EQ(node->Value("wrapped")->data, "\x01\x02\x03\xff");
  // dword:2A has fewer than eight digits and an uppercase letter, and it becomes the four bytes 2a
  // 00 00 00.
  EXPECT_EQ(node->Value("WORD")->data, std::string("\x2a\0\0\0", 4));
  EXPECT_EQ(node->Value("")->data, Sz(""));
  // Written and read again, nothing changes.
  std::string written = sim::FormatRegistryText(tree);
  sim::RegistryTree again;
  ASSERT_TRUE(sim::ParseRegistryText(written, &again, &error)) << error;
  // Formatting is stable: the text written from the parsed tree comes out the same after a second
  // parse.
  EXPECT_EQ(sim::FormatRegistryText(again), written);
  EXPECT_EQ(again.Find({"HKEY_CURRENT_USER", "Software", "Odd ]Name="})->Value("quote\"back\\SLASH]=")->data,
            Sz("two\r\nlines \"q\" \xe9"));
}

TEST(Registry, ChangesToRegistryRegOnDiskAreSeen) {
  TestMachine m("xp");
  RegistryKey key = Create(kHkcu, "Software\\Edited");
  ASSERT_EQ(Set(key, "v", plat::kRegSz, Sz("mine")), 0u);
  // An appended second section for the same key is merged in, so the handle sees the new w and
  // still sees v.
  std::ofstream(m.folder() + "/registry.reg", std::ios::app) << "\n[HKEY_CURRENT_USER\\Software\\Edited]\n\"w\"=\"theirs\"\n";
  EXPECT_EQ(Query(key, "w"), Sz("theirs"));
  EXPECT_EQ(Query(key, "v"), Sz("mine"));
  // The key removed from the file behind the handle's back: the handle's key is gone.
  std::ofstream(m.folder() + "/registry.reg") << "REGEDIT4\n";
  EXPECT_EQ(Query(key, "v"), "error 1018");
  plat::RegistryCloseKey(key);
  // A missing registry.reg is a fresh one.
  fs::remove(m.folder() + "/registry.reg");
  // A missing registry.reg gives the fresh machine's registry, default keys included.
  ASSERT_EQ(Open(kHklm, "Software\\Microsoft\\Windows\\CurrentVersion", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Query(key, "ProgramFilesDir"), Sz("C:\\Program Files"));
  plat::RegistryCloseKey(key);
  EXPECT_FALSE(fs::exists(m.folder() + "/registry.reg")) << "reading writes nothing";
}

TEST(Registry, AChangeThatCannotBeSavedFails) {
  TestMachine m("xp");
  RegistryKey key = Create(kHkcu, "Software\\Saved");
  fs::create_directory(m.folder() + "/registry.reg.new");  // where the new text would go
  // The new text cannot be written, so the set fails with the registry I/O code and nothing
  // changes in memory.
  EXPECT_EQ(Set(key, "v", plat::kRegSz, Sz("lost")), kRegistryIoFailed);
  EXPECT_EQ(Query(key, "v"), "error 2") << "the change is not kept in memory either";
  RegistryKey sub;
  EXPECT_EQ(plat::RegistryCreateKey(key, "Sub", plat::kKeyAllAccess, &sub, nullptr), kRegistryIoFailed);
  EXPECT_FALSE(sim::RegistryKeyExists("HKEY_CURRENT_USER\\Software\\Saved\\Sub"));
  // Deleting the key itself fails the same way, and the key and its handle stay usable.
  EXPECT_EQ(plat::RegistryDeleteKey(key, "", 0), kRegistryIoFailed);
  EXPECT_EQ(Query(key, "v"), "error 2") << "the key and its handle are still there";
  fs::remove(m.folder() + "/registry.reg.new");
  // With the obstacle gone the same handle works again, and Reopen shows that the value reached
  // the disk.
  EXPECT_EQ(Set(key, "v", plat::kRegSz, Sz("kept")), 0u);
  plat::RegistryCloseKey(key);
  Reopen(m);
  ASSERT_EQ(Open(kHkcu, "Software\\Saved", plat::kKeyRead, &key), 0u);
  EXPECT_EQ(Query(key, "v"), Sz("kept"));
  plat::RegistryCloseKey(key);
}

TEST(Registry, AMachineWithoutAFolderKeepsItsRegistryInMemory) {
  TestMachine disk("10");
  fs::path drive = fs::path(disk.folder()) / "memory-c";
  fs::create_directories(drive);
  // C: is mapped to a host folder and the machine has no folder of its own, so the registry lives
  // only in memory.
  sim::OpenHostFoldersMachine({{'C', drive.string()}});
  RegistryKey key = Create(kHkcu, "Software\\InMemory");
  ASSERT_EQ(Set(key, "v", plat::kRegDword, std::string(4, '\0')), 0u);
  EXPECT_EQ(Query(key, "v"), std::string(4, '\0'));
  plat::RegistryCloseKey(key);
  // Nothing from the registry is written onto the mapped drive.
  EXPECT_TRUE(fs::is_empty(drive));
  // The fresh in-memory registry has the 32-bit view's CurrentVersion key under WOW6432Node.
  EXPECT_TRUE(sim::RegistryKeyExists("HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion"));
}

}  // namespace
