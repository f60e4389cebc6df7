#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"

#include "platform/sim/folder_names.h"
#include "platform/sim/registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sim {

namespace {

std::unique_ptr<Machine> g_machine;
uint64_t g_lastMachineId = 0;

struct Preset {
  const char* name;
  uint32_t platformId, major, minor, build;
  const char* servicePack;
  int bits;
  std::vector<std::string> missingLibraries;
};

const std::vector<Preset>& Presets() {
  static const std::vector<Preset> presets = {
      {"95", plat::kPlatformWindows, 4, 0, 950, "", 32, {"uxtheme.dll", "RICHED20.DLL"}},
      {"98", plat::kPlatformWindows, 4, 10, 2222, " A ", 32, {"uxtheme.dll"}},
      {"me", plat::kPlatformWindows, 4, 90, 3000, " ", 32, {"uxtheme.dll"}},
      {"nt4", plat::kPlatformNt, 4, 0, 1381, "Service Pack 6", 32, {"uxtheme.dll", "RICHED20.DLL"}},
      {"2000", plat::kPlatformNt, 5, 0, 2195, "Service Pack 4", 32, {"uxtheme.dll"}},
      {"xp", plat::kPlatformNt, 5, 1, 2600, "Service Pack 3", 32, {}},
      {"vista", plat::kPlatformNt, 6, 0, 6002, "Service Pack 2", 32, {}},
      {"7", plat::kPlatformNt, 6, 1, 7601, "Service Pack 1", 64, {}},
      {"10", plat::kPlatformNt, 10, 0, 19045, "", 64, {}},
  };
  return presets;
}

const char* DriveTypeName(uint32_t type) {
  switch (type) {
    case plat::kDriveRemovable: return "removable";
    case plat::kDriveRemote: return "remote";
    case plat::kDriveCdrom: return "cdrom";
    case plat::kDriveRamdisk: return "ramdisk";
    default: return "fixed";
  }
}

uint32_t DriveTypeFromName(const std::string& name) {
  if (name == "removable") return plat::kDriveRemovable;
  if (name == "remote") return plat::kDriveRemote;
  if (name == "cdrom") return plat::kDriveCdrom;
  if (name == "ramdisk") return plat::kDriveRamdisk;
  if (name == "fixed") return plat::kDriveFixed;
  return plat::kDriveUnknown;
}

// A fresh Windows has its system and shell folders and Program Files.
void CreateStandardFolders(const std::string& machineFolder, const json& m) {
  const json& os = m["os"];
  Folders f = DefaultFolders(os["platform"], os["major"], os["minor"], m["user"]);
  std::vector<std::string> paths = {f.windows, f.system, f.temp, "C:\\Program Files", "C:\\Program Files\\Common Files"};
  if (m["bits"] == 64) paths.push_back("C:\\Program Files (x86)\\Common Files");
  for (const auto& [csidl, path] : f.shell) paths.push_back(path);
  fs::path drive = fs::path(machineFolder) / "drives" / "c";
  for (const std::string& p : paths) {
    if (p.size() < 3 || (p[0] != 'C' && p[0] != 'c')) continue;
    fs::path host = drive;
    for (size_t start = 3; start < p.size();) {
      size_t end = p.find('\\', start);
      if (end == std::string::npos) end = p.size();
      host /= p.substr(start, end - start);
      start = end + 1;
    }
    std::error_code ec;
    fs::create_directories(host, ec);
  }
}

}  // namespace

const std::vector<std::string>& PresetNames() {
  static std::vector<std::string> names;
  if (names.empty())
    for (const Preset& p : Presets()) names.push_back(p.name);
  return names;
}

json PresetMachineJson(const std::string& preset) {
  for (const Preset& p : Presets()) {
    if (preset != p.name) continue;
    json os = {{"platform", p.platformId}, {"major", p.major}, {"minor", p.minor},
               {"build", p.build}, {"service_pack", p.servicePack}};
    json drives = json::array({{{"letter", "C"}, {"type", DriveTypeName(plat::kDriveFixed)},
                                {"folder", "drives/c"}, {"capacity", 64ull << 30}}});
    return {{"os", os}, {"bits", p.bits}, {"screen", {{"width", 1024}, {"height", 768}}},
            {"user", "User"}, {"current_folder", "C:\\"}, {"local_time", "2025-06-02T10:30:00"},
            {"drives", drives}, {"windows", json::array()}, {"missing_libraries", p.missingLibraries},
            {"in_use", json::array()}};
  }
  return json();
}

bool CreateMachine(const std::string& folder, const std::string& preset, std::string* error) {
  json m = PresetMachineJson(preset);
  if (m.is_null()) {
    *error = "unknown Windows version '" + preset + "'";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  for (const json& d : m["drives"]) fs::create_directories(fs::path(folder) / d["folder"].get<std::string>(), ec);
  std::ofstream out(fs::path(folder) / "machine.json");
  out << m.dump(2) << "\n";
  CreateStandardFolders(folder, m);
  const json& os = m["os"];
  std::ofstream(fs::path(folder) / "registry.reg") << DefaultRegistryText(os["platform"], os["major"], m["bits"]);
  if (!out) {
    *error = "cannot write " + (fs::path(folder) / "machine.json").string();
    return false;
  }
  return true;
}

// "YYYY-MM-DDTHH:MM:SS"; the day of the week is computed.
static plat::LocalTime ParseLocalTime(const std::string& text) {
  plat::LocalTime t{};
  int y, mo, d, h = 0, mi = 0, se = 0;
  if (sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &se) < 3 || mo < 1 || mo > 12 || d < 1 || d > 31)
    throw std::runtime_error("local_time '" + text + "' is not YYYY-MM-DDTHH:MM:SS");
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(mo);
  t.day = static_cast<uint16_t>(d);
  t.hour = static_cast<uint16_t>(h);
  t.minute = static_cast<uint16_t>(mi);
  t.second = static_cast<uint16_t>(se);
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};  // Sakamoto's method
  int yy = mo < 3 ? y - 1 : y;
  t.dayOfWeek = static_cast<uint16_t>((yy + yy / 4 - yy / 100 + yy / 400 + kOffsets[mo - 1] + d) % 7);
  return t;
}

bool OpenMachine(const std::string& folder, std::string* error) {
  ForgetFolderNames();
  std::ifstream in(fs::path(folder) / "machine.json");
  if (!in) {
    *error = "no machine.json in " + folder;
    return false;
  }
  json j;
  try {
    j = json::parse(in);
  } catch (const std::exception& e) {
    *error = std::string("machine.json: ") + e.what();
    return false;
  }
  auto m = std::make_unique<Machine>();
  try {
    m->folder = folder;
    const json& os = j.value("os", json::object());
    m->platformId = os.value("platform", plat::kPlatformNt);
    m->major = os.value("major", 10u);
    m->minor = os.value("minor", 0u);
    m->build = os.value("build", 19045u);
    m->servicePack = os.value("service_pack", "");
    m->versionQueryFails = j.value("version_query_fails", false);
    m->bits = j.value("bits", 64);
    const json& screen = j.value("screen", json::object());
    m->screenWidth = screen.value("width", 1024);
    m->screenHeight = screen.value("height", 768);
    m->user = j.value("user", "User");
    m->currentFolder = j.value("current_folder", "C:\\");
    for (const json& d : j.value("drives", json::array())) {
      std::string letter = d.at("letter").get<std::string>();
      if (letter.empty() || !isalpha(static_cast<unsigned char>(letter[0])))
        throw std::runtime_error("drive letter '" + letter + "'");
      Drive drive;
      drive.letter = static_cast<char>(toupper(static_cast<unsigned char>(letter[0])));
      drive.type = DriveTypeFromName(d.value("type", "fixed"));
      if (drive.type == plat::kDriveUnknown) throw std::runtime_error("drive type '" + d.value("type", "") + "'");
      fs::path f = d.value("folder", std::string("drives/") + static_cast<char>(tolower(drive.letter)));
      drive.folder = (f.is_absolute() ? f : fs::path(folder) / f).lexically_normal().string();
      while (drive.folder.size() > 1 && drive.folder.back() == '/') drive.folder.pop_back();
      drive.capacity = d.value("capacity", 64ull << 30);
      drive.freeBytes = d.value("free", static_cast<int64_t>(-1));
      drive.fillsAfter = d.value("fills_after", static_cast<int64_t>(-1));
      if (d.contains("fills_after") && drive.fillsAfter < 0) throw std::runtime_error("fills_after below 0");
      m->drives.push_back(drive);
    }
    for (const json& w : j.value("windows", json::array())) {
      RunningWindow window;
      window.className = w.value("class", "");
      window.title = w.value("title", "");
      window.answer = w.value("answers", 0u);
      window.iconic = w.value("iconic", false);
      window.popupTitle = w.value("popup", "");
      m->windows.push_back(window);
    }
    m->missingLibraries = j.value("missing_libraries", std::vector<std::string>());
    m->missingFunctions = j.value("missing_functions", std::vector<std::string>());
    m->folders = DefaultFolders(m->platformId, m->major, m->minor, m->user);
    ApplyFolderOverrides(&m->folders, j.value("folders", json::object()));
    m->inUse = j.value("in_use", std::vector<std::string>());
    for (const json& u : j.value("unreadable", json::array())) {
      UnreadableFile file;
      if (u.is_string()) {
        file.path = u.get<std::string>();
      } else {
        file.path = u.at("path").get<std::string>();
        file.opens = u.value("opens", 0u);
        file.from = u.value("from", static_cast<int64_t>(-1));
        file.error = u.value("error", 0u);
      }
      // A file that cannot be opened is refused (access denied); a bad sector is a data error
      // (ERROR_CRC, "Data error (cyclic redundancy check)").
      if (file.error == 0) file.error = file.from >= 0 ? plat::kErrorCrc : plat::kErrorAccessDenied;
      m->unreadable.push_back(file);
    }
    m->localTime = ParseLocalTime(j.value("local_time", "2025-06-02T10:30:00"));
  } catch (const std::exception& e) {
    *error = std::string("machine.json: ") + e.what();
    return false;
  }
  m->id = ++g_lastMachineId;
  g_machine = std::move(m);
  return true;
}

void OpenHostFoldersMachine(const std::vector<std::pair<char, std::string>>& drives) {
  auto m = std::make_unique<Machine>();
  const Preset& p = Presets().back();
  m->platformId = p.platformId;
  m->major = p.major;
  m->minor = p.minor;
  m->build = p.build;
  m->versionQueryFails = false;
  m->bits = p.bits;
  m->screenWidth = 1024;
  m->screenHeight = 768;
  m->user = "User";
  for (const auto& [letter, folder] : drives) {
    m->drives.push_back(Drive{static_cast<char>(toupper(static_cast<unsigned char>(letter))), plat::kDriveFixed,
                              folder, 64ull << 30, -1});
  }
  m->currentFolder = std::string(1, m->drives.empty() ? 'C' : m->drives[0].letter) + ":\\";
  m->folders = DefaultFolders(m->platformId, m->major, m->minor, m->user);
  m->localTime = ParseLocalTime("2025-06-02T10:30:00");
  m->id = ++g_lastMachineId;
  g_machine = std::move(m);
}

std::vector<nlohmann::ordered_json>& MemoryEvents() { return Current().memoryEvents; }

Machine& Current() {
  if (!g_machine) throw std::logic_error("no simulated machine is open");
  return *g_machine;
}

bool HasMachine() { return g_machine != nullptr; }

static std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool LoadUserScript(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the user script " + path;
    return false;
  }
  std::vector<std::string> actions;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    if (!IsUserAction(line)) {
      *error = path + ":" + std::to_string(number) + ": unknown action '" + line + "'";
      return false;
    }
    actions.push_back(line);
  }
  SetUserActions(actions);
  return true;
}

void SetUserActions(const std::vector<std::string>& actions) {
  Current().userActions = actions;
  Current().nextUserAction = 0;
}

namespace {

// The installer's texts are ANSI, in the Western code page (Windows-1252); events are UTF-8.
std::string Utf8FromAnsi(const std::string& text) {
  // Windows-1252's characters 0x80 to 0x9F; 0 where the code page has none (shown as U+FFFD).
  static const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    uint32_t u = c < 0x80 ? c : c < 0xA0 ? kHigh[c - 0x80] : c;
    if (u == 0 && c != 0) u = 0xFFFD;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

void ConvertTexts(nlohmann::ordered_json& value) {
  if (value.is_string()) {
    value = Utf8FromAnsi(value.get<std::string>());
  } else if (value.is_structured()) {
    for (auto& item : value) ConvertTexts(item);
  }
}

}  // namespace

void RecordEvent(const std::string& name, json details) {
  nlohmann::ordered_json line;
  line["event"] = name;
  for (auto& [key, value] : details.items()) line[key] = value;
  ConvertTexts(line);
  if (Current().folder.empty()) {
    Current().memoryEvents.push_back(line);
    return;
  }
  std::ofstream out(fs::path(Current().folder) / "events.jsonl", std::ios::app);
  out << line.dump() << "\n";
}

std::vector<nlohmann::ordered_json> ReadEvents() {
  if (Current().folder.empty()) return Current().memoryEvents;
  std::vector<nlohmann::ordered_json> events;
  std::ifstream in(fs::path(Current().folder) / "events.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) events.push_back(nlohmann::ordered_json::parse(line));
  return events;
}

}  // namespace sim
