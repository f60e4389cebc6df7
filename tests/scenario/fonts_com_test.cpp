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
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "scenario/sim_machine.h"
#include "scenario/wizard_run.h"
#include "system/fonts_com.h"

using nlohmann::json;

namespace {

constexpr char kFolder[] = "C:\\Apps\\Tool";
constexpr char kFontsNt[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
constexpr char kFonts9x[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Fonts";
constexpr char kRunOnce[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// ---- TrueType files, as small as the reader allows ----

struct NameRecord {
  uint16_t platform, nameId;
  std::string text;
};

void PutBig16(std::string& s, uint32_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
void PutBig32(std::string& s, uint32_t v) {
  PutBig16(s, v >> 16);
  PutBig16(s, v & 0xFFFF);
}

// A font with tablesBefore other tables listed before its "name" table (none when withName is
// false), the name table holding the records.
std::string Font(const std::vector<NameRecord>& records, int tablesBefore = 0, bool withName = true) {
  const int tables = tablesBefore + (withName ? 1 : 0);
  std::string names;
  PutBig16(names, 0);
  PutBig16(names, static_cast<uint32_t>(records.size()));
  PutBig16(names, static_cast<uint32_t>(6 + 12 * records.size()));
  std::string storage;
  for (const NameRecord& r : records) {
    PutBig16(names, r.platform);
    PutBig16(names, 0);  // encoding
    PutBig16(names, 0);  // language
    PutBig16(names, r.nameId);
    PutBig16(names, static_cast<uint32_t>(r.text.size()));
    PutBig16(names, static_cast<uint32_t>(storage.size()));
    storage += r.text;
  }
  names += storage;
  std::string font;
  PutBig32(font, 0x00010000);
  PutBig16(font, static_cast<uint32_t>(tables));
  font += std::string(6, '\0');
  const uint32_t data = 12 + 16 * tables;
  const std::string other = "other table";
  for (int i = 0; i < tables; ++i) {
    const bool name = withName && i == tablesBefore;
    font += name ? "name" : "cvt ";
    PutBig32(font, 0);
    PutBig32(font, name ? data + static_cast<uint32_t>(other.size()) : data);
    PutBig32(font, static_cast<uint32_t>(name ? names.size() : other.size()));
  }
  return font + other + names;
}

// The font's bytes with a big-endian u32 put at offset.
std::string Patched32(std::string font, size_t offset, uint32_t value) {
  std::string v;
  PutBig32(v, value);
  font.replace(offset, 4, v);
  return font;
}

std::string ReadName(const std::string& path) {
  char name[kFontNameSize];
  memset(name, 'x', sizeof name);
  ReadFontName(path.c_str(), name);
  return name;
}

TEST(FontName, IsTheLastMacintoshFullNameOfASoundFileAndEmptyForABrokenOne) {
  TestMachine m("10");
  const std::vector<NameRecord> two = {{1, 4, "First Name"}, {1, 4, "Demo Sans"}};
  const std::string sound = Font(two);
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
  for (const Case& c : cases) {
    m.WriteFile("C:\\font.ttf", c.bytes);
    EXPECT_EQ(ReadName("C:\\font.ttf"), c.name) << c.what;
  }
  EXPECT_EQ(ReadName("C:\\missing.ttf"), "") << "a file that cannot be opened";
}

TEST(FontName, OfARealTrueTypeFont) {
  const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::ifstream in(dejaVu, std::ios::binary);
  if (!in) GTEST_SKIP() << dejaVu << " is not installed (scripts/setup.sh installs fonts-dejavu-core)";
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  TestMachine m("10");
  m.WriteFile("C:\\Windows\\Fonts\\DejaVuSans.ttf", bytes);
  EXPECT_EQ(ReadName("C:\\Windows\\Fonts\\DejaVuSans.ttf"), "DejaVu Sans");
}

}  // namespace
