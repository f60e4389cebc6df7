// Fonts, COM servers, type libraries and registry scripts on the simulated machine: the full
// name read from TrueType files sound and broken, the font's registry value on each Windows
// family, regsvr32 and in-process registration, run-once registrations for files replaced at
// the restart, and a registry script imported by regedit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "scenario/sim_machine.h"
#include "scenario/wizard_run.h"
#include "system/fonts_com.h"

using nlohmann::json;

namespace {

// Registry paths of the font list on NT-family and 9x-family Windows, and of the run-once commands
// the installer stores for files replaced at the restart.
constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kFontsNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char kFonts9x[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// ---- TrueType files, as small as the reader allows ----

struct NameRecord {
  // The platform and name id that the reader matches on; the tests use platform 1 with name id 4
  // for the full name.
  uint16_t platform, nameId;
  std::string text;
};

// Writes the low 16 bits of v, high byte first, as TrueType stores every number.
void PutBig16(std::string& s, uint32_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
// A 32-bit value is two big-endian halves, high half first.
void PutBig32(std::string& s, uint32_t v) {
  PutBig16(s, v >> 16);
  PutBig16(s, v & 0xFFFF);
}

// A font with tablesBefore other tables listed before its "name" table (none when withName is
// false), the name table holding the records.
std::string Font(const std::vector<NameRecord>& records, int tablesBefore = 0, bool withName = true) {
  // The layout follows TrueType: a 12-byte offset table, one 16-byte directory entry per table,
  // then the table data. With tablesBefore 39, for example, there are 40 entries and "name" is the
  // 40th.
  const int tables = tablesBefore + (withName ? 1 : 0);
  std::string names;
  PutBig16(names, 0);
  PutBig16(names, static_cast<uint32_t>(records.size()));
  // The name table's header is format 0, the record count and the offset of the string storage,
  // which begins after the 6-byte header and the 12-byte records; with two records it is 30.
  PutBig16(names, static_cast<uint32_t>(6 + 12 * records.size()));
  std::string storage;
  for (const NameRecord& r : records) {
    PutBig16(names, r.platform);
    PutBig16(names, 0);  // encoding
    PutBig16(names, 0);  // language
    PutBig16(names, r.nameId);
    PutBig16(names, static_cast<uint32_t>(r.text.size()));
    // Each string's offset counts from the start of the storage, so the strings follow one another
    // in record order.
    PutBig16(names, static_cast<uint32_t>(storage.size()));
    storage += r.text;
  }
  names += storage;
  std::string font;
  PutBig32(font, 0x00010000);
  PutBig16(font, static_cast<uint32_t>(tables));
  // Fills the remaining six bytes of the offset table with zeros.
  font += std::string(6, '\0');
  // Table data begins after the directory; every table other than "name" is tagged "cvt " and
  // points at the same 11 bytes of other, and the name table follows them.
  const uint32_t data = 12 + 16 * tables;
  const std::string other = "other table";
  for (int i = 0; i < tables; ++i) {
    const bool name = withName && i == tablesBefore;
    font += name ? "name" : "cvt ";
    // A checksum of zero, which the reader is expected to accept.
    PutBig32(font, 0);
    PutBig32(font, name ? data + static_cast<uint32_t>(other.size()) : data);
    PutBig32(font, static_cast<uint32_t>(name ? names.size() : other.size()));
  }
  return font + other + names;
}

// The font's bytes with a big-endian u32 put at offset.
std::string Patched32(std::string font, size_t offset, uint32_t value) {
  // Overwrites four bytes in place without changing the length of the font.
  std::string v;
  PutBig32(v, value);
  font.replace(offset, 4, v);
  return font;
}

// The buffer is filled with 'x' first, so an empty result shows that ReadFontName wrote the
// terminator itself, even when it failed.
std::string ReadName(const std::string& path) {
  char name[kFontNameSize];
  memset(name, 'x', sizeof name);
  ReadFontName(path.c_str(), name);
  return name;
}

// The cases expect the last platform-1, id-4 record to win, a name table beyond the 40th directory
// entry to be ignored, and any truncation or out-of-range offset to give an empty name.
TEST(FontName, IsTheLastMacintoshFullNameOfASoundFileAndEmptyForABrokenOne) {
  TestMachine m("10");
  const std::vector<NameRecord> two = {{1, 4, "First Name"}, {1, 4, "Demo Sans"}};
  const std::string sound = Font(two);
  // The name table starts at byte 39: 12 bytes of offset table, one 16-byte directory entry and 11
  // bytes of other table data.
  const size_t nameTable = 12 + 16 + std::string("other table").size();
  struct Case {
    const char* what;
    std::string bytes;
    std::string name;
  } cases[] = {
      {"one full name", Font({{1, 4, "Demo Sans"}}), "Demo Sans"},
      {"two full names: the later one names the font", sound, "Demo Sans"},
      {"other platforms and name ids are passed over",
       Font({{1, 4, "Mac Full"}, {3, 4, "Windows Full"}, {1, 1, "Family"}, {0, 4, "Unicode Full"}}), "Mac Full"},
      {"a name table as the 40th table", Font({{1, 4, "Late"}}, 39), "Late"},
      {"a name table beyond the 40th table", Font({{1, 4, "Too Late"}}, 40), ""},
      {"no name table", Font({}, 3, false), ""},
      {"no full name among the records", Font({{1, 1, "Family"}}), ""},
      {"a name longer than 519 bytes is cut", Font({{1, 4, std::string(600, 'N')}}), std::string(519, 'N')},
      {"an empty file", "", ""},
      {"cut inside the offset table", sound.substr(0, 8), ""},
      {"cut inside the table directory", sound.substr(0, 20), ""},
      {"cut inside the name table header", sound.substr(0, nameTable + 4), ""},
      {"cut inside the name records", sound.substr(0, nameTable + 6 + 12 + 5), ""},
      {"cut inside the last name's bytes", sound.substr(0, sound.size() - 2), ""},
      {"a name table placed past the file", Patched32(sound, 12 + 8, 0xFFFFFFF0u), ""},
      {"a name table placed at the file's last byte", Patched32(sound, 12 + 8, static_cast<uint32_t>(sound.size() - 1)), ""},
      {"a record whose bytes lie past the file",
       Patched32(sound, nameTable + 6 + 12 + 8, 0x0010FFF0u) /* length 16, offset 0xFFF0 */, ""},
      {"a record count far beyond the records", Patched32(sound, nameTable, 0x0000FFFFu), ""},
  };
  // The same path is overwritten for each case, on one machine.
  for (const Case& c : cases) {
    m.WriteFile("C:\\font.ttf", c.bytes);
    EXPECT_EQ(ReadName("C:\\font.ttf"), c.name) << c.what;
  }
  // A path with no file behind it must also give an empty name.
  EXPECT_EQ(ReadName("C:\\missing.ttf"), "") << "a file that cannot be opened";
}

// Checks the reader against a real font from the host system and skips when that file is absent.
TEST(FontName, OfARealTrueTypeFont) {
  const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream in(dejaVu, std::ios::binary);
  if (!in) GTEST_SKIP() << dejaVu << " is not installed (scripts/setup.sh installs fonts-dejavu-core)";
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  TestMachine m("10");
  m.WriteFile("C:\\Windows\\Fonts\\DejaVuSans.ttf", bytes);
  EXPECT_EQ(ReadName("C:\\Windows\\Fonts\\DejaVuSans.ttf"), "DejaVu Sans");
}

// ---- whole installations ----

// The raw bytes of a registry value (in the installer's view), none when it is not there.
std::optional<std::string> Value(uint32_t root, const std::string& key, const std::string& name) {
  plat::RegistryKey k;
  if (plat::RegistryOpenKey(plat::RootKey(root), key.c_str(), plat::kKeyRead, &k) != 0) return std::nullopt;
  char data[1024];
  uint32_t size = sizeof data;
  uint32_t error = plat::RegistryQueryValue(k, name.c_str(), nullptr, data, &size);
  plat::RegistryCloseKey(k);
  if (error != 0) return std::nullopt;
  // The value's bytes are kept as stored, so string values include their NUL; that is why tests
  // compare with std::string("demo.ttf", 9).
  return std::string(data, size);
}

// Creates the key if it is missing, so the font tests control whether the font list exists.
void CreateKey(uint32_t root, const std::string& key) {
  plat::RegistryKey k;
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(root), key.c_str(), plat::kKeyAllAccess, &k, nullptr), 0u) << key;
  plat::RegistryCloseKey(k);
}

// Turns the run's ordered_json events into plain json so that fields can be compared directly.
std::vector<json> Named(const WizardRun& run, const std::string& event) {
  std::vector<json> found;
  for (const auto& e : run.Named(event)) found.push_back(json::parse(e.dump()));
  return found;
}

// The welcome, progress and finish pages only, so an empty script carries the run through to the
// end.
json Manifest(json files) {
  return json{{"product", "Tool"},
              {"defaultFolder", kFolder},
              {"files", files},
              {"pageOrder", {"welcome", "progress", "finish"}}};
}

class FontsAndServers : public WizardTest {
 protected:
  // A file to be self-registered; flags2 selects the way, typeLibrary or registryScript, and with
  // no flags2 it is treated as a COM server.
  json Server(const std::string& path, json flags2 = json::array(), const std::string& content = "MZ new server") {
    return json{{"path", path}, {"source", {{"text", content}}}, {"flags", {"selfRegister"}}, {"flags2", flags2}};
  }
  // A font file goes to the "fonts" destination; its source is the path Put gives for the bytes.
  json FontFile(const std::string& name, const std::string& bytes) {
    return json{{"path", name}, {"source", {{"path", Put(name, bytes)}}}, {"destination", "fonts"}};
  }
  std::string SystemFolder() {
    char folder[plat::kMaxPath];
    plat::SystemFolder(folder, sizeof folder);
    return folder;
  }
};

// Each family has its own key and its own spelling of the fonts folder; the expected font list
// uses exactly those spellings.
TEST_F(FontsAndServers, AFontIsAddedAndRegisteredUnderItsFullNameOnEachFamily) {
  struct Case {
    const char* preset;
    const char* key;
    std::string fontsFolder;
  } cases[] = {{"10", kFontsNt, "C:\\Windows\\Fonts"}, {"xp", kFontsNt, "C:\\WINDOWS\\Fonts"}, {"98", kFonts9x, "C:\\WINDOWS\\FONTS"}};
  for (const Case& c : cases) {
    NewMachine(c.preset);
    CreateKey(plat::kHkeyLocalMachine, c.key);
    // An older font of another name is there: it leaves the system and the registry first.
    machine().WriteFile(c.fontsFolder + "\\demo.ttf", Font({{1, 4, "Old Demo"}}));
    // The old font is added to the system and listed under its own full name, so the installer
    // must find it through its file name alone.
    ASSERT_EQ(plat::AddFontFile((c.fontsFolder + "\\demo.ttf").c_str()), 1);
    plat::RegistryKey k;
    ASSERT_EQ(plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), c.key, plat::kKeyAllAccess, &k), 0u);
    plat::RegistrySetValue(k, "Old Demo (TrueType)", plat::kRegSz, "demo.ttf", 9);
    plat::RegistryCloseKey(k);

    // broken.ttf keeps only 30 bytes, which cuts it inside its table directory, so its name cannot
    // be read.
    WizardRun run = Run(Manifest(json::array({FontFile("demo.ttf", Font({{1, 4, "Demo Sans"}})),
                                              FontFile("broken.ttf", Font({{1, 4, "Broken"}}).substr(0, 30))})),
                        {});
    EXPECT_EQ(run.exitCode, 0) << c.preset << "\n" << run.Transcript();
    EXPECT_EQ(Value(plat::kHkeyLocalMachine, c.key, "Demo Sans (TrueType)"), std::string("demo.ttf", 9))
        << c.preset << ": the file's name with its NUL";
    EXPECT_EQ(Value(plat::kHkeyLocalMachine, c.key, "Old Demo (TrueType)"), std::nullopt) << c.preset;
    EXPECT_EQ(Value(plat::kHkeyLocalMachine, c.key, "Broken (TrueType)"), std::nullopt) << c.preset;
    const std::vector<std::string>& fonts = sim::Current().fonts;
    EXPECT_EQ(fonts, (std::vector<std::string>{c.fontsFolder + "\\demo.ttf", c.fontsFolder + "\\broken.ttf"}))
        << c.preset << ": a font without a readable name is still added";
    // Counts only messages numbered 0x1D among those the run sent.
    int broadcasts = 0;
    for (const json& e : Named(run, "message_sent")) broadcasts += e["message"] == 0x1D;
    EXPECT_EQ(broadcasts, 3) << c.preset << ": after the removal and after each font added";
  }
}

// With the NT font key deleted, the font is still added to the system, but no name is stored and
// the key is not made again.
TEST_F(FontsAndServers, WithoutTheFontKeyTheFontIsAddedButNotNamed) {
  NewMachine("10");
  ASSERT_EQ(plat::RegistryDeleteKey(plat::RootKey(plat::kHkeyLocalMachine), kFontsNt, 0), 0u);
  WizardRun run = Run(Manifest(json::array({FontFile("demo.ttf", Font({{1, 4, "Demo Sans"}}))})), {});
  EXPECT_EQ(run.exitCode, 0) << run.Transcript();
  EXPECT_EQ(Value(plat::kHkeyLocalMachine, kFontsNt, "Demo Sans (TrueType)"), std::nullopt) << "the key is not created";
  EXPECT_EQ(sim::Current().fonts, (std::vector<std::string>{"C:\\Windows\\Fonts\\demo.ttf"}));
}

// Vista and 10 register through regsvr32 command lines, while XP and 98 register in process with
// no program started; in both cases the old server is first unregistered.
TEST_F(FontsAndServers, AServerIsRegisteredByRegsvr32FromVistaOnAndInProcessBefore) {
  struct Case {
    const char* preset;
    bool regsvr32;
  } cases[] = {{"10", true}, {"vista", true}, {"xp", false}, {"98", false}};
  for (const Case& c : cases) {
    NewMachine(c.preset);
    machine().WriteFile("C:\\Apps\\Tool\\server.dll", "MZ old server");
    WizardRun run = Run(Manifest(json::array({Server("server.dll")})), {});
    EXPECT_EQ(run.exitCode, 0) << c.preset << "\n" << run.Transcript();
    EXPECT_EQ(machine().ReadFile("C:\\Apps\\Tool\\server.dll"), "MZ new server");
    auto servers = Named(run, "server_registered");
    ASSERT_EQ(servers.size(), 2u) << c.preset << "\n" << run.Transcript();
    EXPECT_EQ(servers[0]["register"], false) << c.preset << ": the old server is unregistered before it is replaced";
    EXPECT_EQ(servers[1]["register"], true) << c.preset;
    for (const json& e : servers) {
      EXPECT_EQ(e["path"], "C:\\Apps\\Tool\\server.dll") << c.preset;
      EXPECT_EQ(e["in_process"], !c.regsvr32) << c.preset;
    }
    std::vector<std::string> lines;
    for (const json& e : Named(run, "program_started")) lines.push_back(e["command_line"]);
    // The command line starts with the quoted regsvr32 path in the system folder; /u unregisters
    // and /s runs silently.
    const std::string regsvr32 = "\"" + SystemFolder() + "\\regsvr32\" ";
    if (c.regsvr32)
      EXPECT_EQ(lines, (std::vector<std::string>{regsvr32 + "/u /s \"C:\\Apps\\Tool\\server.dll\"",
                                                 regsvr32 + "/s \"C:\\Apps\\Tool\\server.dll\""}))
          << c.preset;
    else
      EXPECT_TRUE(lines.empty()) << c.preset;
  }
}

// The type library is registered in process when LoadTypeLibEx exists and otherwise by running
// regtlib; the registry script is always imported by starting regedit -s.
TEST_F(FontsAndServers, TypeLibrariesAndRegistryScriptsAreRegisteredByTheirOwnMeans) {
  struct Case {
    const char* what;
    bool withLoadTypeLibEx;
  } cases[] = {{"LoadTypeLibEx registers the type library", true}, {"without LoadTypeLibEx, regtlib does", false}};
  for (const Case& c : cases) {
    NewMachine("10");
    if (!c.withLoadTypeLibEx) {
      sim::Current().missingFunctions.push_back("LoadTypeLibEx");
    }
    WizardRun run = Run(
        Manifest(json::array({Server("types.tlb", {"typeLibrary"}, "MSFT type library"),
                              Server("settings.reg", {"registryScript"},
                                     "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"Colour\"=\"blue\"\r\n")})),
        {});
    EXPECT_EQ(run.exitCode, 0) << c.what << "\n" << run.Transcript();
    auto libraries = Named(run, "type_library_registered");
    ASSERT_EQ(libraries.size(), 1u) << c.what << "\n" << run.Transcript();
    EXPECT_EQ(libraries[0]["path"], "C:\\Apps\\Tool\\types.tlb") << c.what;
    EXPECT_EQ(libraries[0]["in_process"], c.withLoadTypeLibEx) << c.what;
    std::vector<std::string> lines;
    for (const json& e : Named(run, "program_started")) lines.push_back(e["command_line"]);
    std::vector<std::string> expected;
    if (!c.withLoadTypeLibEx) expected.push_back("\"regtlib\" -q \"C:\\Apps\\Tool\\types.tlb\"");
    expected.push_back("\"regedit\" -s \"C:\\Apps\\Tool\\settings.reg\"");
    EXPECT_EQ(lines, expected) << c.what;
    // The value read back is "blue" with its NUL, five bytes, which shows that regedit's import
    // reached the simulated registry.
    EXPECT_EQ(Value(plat::kHkeyCurrentUser, "Software\\Demo", "Colour"), std::string("blue", 5)) << c.what;
  }
}

// All three files are held open, so their replacements wait for the restart, and without
// LoadTypeLibEx the type library needs a command too.
TEST_F(FontsAndServers, FilesReplacedAtTheRestartAreRegisteredThenByRunOnceCommands) {
  NewMachine("10", [](json& m) {
    m["in_use"] = {"C:\\Apps\\Tool\\server.dll", "C:\\Apps\\Tool\\types.tlb", "C:\\Apps\\Tool\\settings.reg"};
    m["missing_functions"] = {"LoadTypeLibEx"};
  });
  machine().WriteFile("C:\\Apps\\Tool\\server.dll", "MZ old server");
  machine().WriteFile("C:\\Apps\\Tool\\types.tlb", "MSFT old types");
  machine().WriteFile("C:\\Apps\\Tool\\settings.reg", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"Colour\"=\"red\"\r\n");
  // A value left by someone else keeps its name: the numbering passes it over.
  plat::RegistryKey k;
  ASSERT_EQ(plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine), kRunOnce, plat::kKeyAllAccess, &k, nullptr), 0u);
  // The six bytes of "other" include its NUL.
  plat::RegistrySetValue(k, "DODarava000", plat::kRegSz, "other", 6);
  plat::RegistryCloseKey(k);

  WizardRun run = Run(
      Manifest(json::array({Server("server.dll"), Server("types.tlb", {"typeLibrary"}, "MSFT new types"),
                            Server("settings.reg", {"registryScript"},
                                   "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Demo]\r\n\"Colour\"=\"green\"\r\n")})),
      {});
  // -2 is the exit code expected when the run ends with a restart still pending.
  EXPECT_EQ(run.exitCode, -2) << "a restart is pending\n" << run.Transcript();
  EXPECT_EQ(Value(plat::kHkeyLocalMachine, kRunOnce, "DODarava000"), std::string("other", 6));
  EXPECT_EQ(Value(plat::kHkeyLocalMachine, kRunOnce, "DODarava001"),
            std::string("regsvr32 /s \"C:\\Apps\\Tool\\server.dll\"") + '\0');
  EXPECT_EQ(Value(plat::kHkeyLocalMachine, kRunOnce, "DODarava002"),
            std::string("regtlib -q \"C:\\Apps\\Tool\\types.tlb\"") + '\0');
  // The registry script gets no run-once entry: it is imported at once from the new file that is
  // waiting for the restart, so Colour turns green now.
  EXPECT_EQ(Value(plat::kHkeyLocalMachine, kRunOnce, "DODarava003"), std::nullopt) << "the registry script is not deferred";
  EXPECT_EQ(g_run.runOnceNumber, 3u) << "the run's counter moved on past the names it used";
  auto servers = Named(run, "server_registered");
  ASSERT_EQ(servers.size(), 1u) << run.Transcript();
  EXPECT_EQ(servers[0]["register"], false) << "the server still in place is unregistered now";
  EXPECT_EQ(Value(plat::kHkeyCurrentUser, "Software\\Demo", "Colour"), std::string("green", 6))
      << "the registry script is imported at once, from the file waiting for the restart";
}

// The command for the deferred server goes to the machine's RunOnce key, then to the user's; when
// both are refused, the run ends with 22 and the finish page names the reason.
TEST_F(FontsAndServers, ARunOnceCommandThatCannotBeStoredStopsWithStatus22) {
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    int exitCode;
    // 0 stands for neither root, because no command could be stored.
    uint32_t root;  // where the command went
  } cases[] = {
      {"the machine's key is locked: the user's takes the command",
       {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"}, -2, plat::kHkeyCurrentUser},
      {"both keys are locked",
       {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
        "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"},
       22, 0},
  };
  // The machine's edit is a lambda without captures, so the case's fault list reaches it through
  // this static vector.
  static std::vector<std::string> faults;
  for (const Case& c : cases) {
    faults = c.faults;
    NewMachine("xp", [](json& m) {
      m["in_use"] = {"C:\\Apps\\Tool\\server.dll"};
      m["registry_faults"] = faults;
    });
    machine().WriteFile("C:\\Apps\\Tool\\server.dll", "MZ old server");
    WizardRun run = Run(Manifest(json::array({Server("server.dll")})), {});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.Transcript();
    const std::string command = std::string("regsvr32 /s \"C:\\Apps\\Tool\\server.dll\"") + '\0';
    // The command is expected in the key the case names and nowhere else.
    for (uint32_t root : {plat::kHkeyLocalMachine, plat::kHkeyCurrentUser})
      EXPECT_EQ(Value(root, kRunOnce, "DODarava000"), root == c.root ? std::optional<std::string>(command) : std::nullopt)
          << c.what;
    // A run that ends with status 22 must show the access-denied text on some screen.
    if (c.exitCode == 22) {
      bool told = false;
      for (const Screen& screen : run.Screens())
        told |= screen.raw.find("The access to the following file is denied") != std::string::npos;
      EXPECT_TRUE(told) << "the finish page names the reason\n" << run.Transcript();
    }
  }
}

}  // namespace
