/*
 * Creates, loads and holds the one current simulated machine. CreateMachine writes a preset's
 * machine.json, drive folders, standard folders and registry.reg. OpenMachine parses machine.json
 * and checks every field through ReadMachine and its helpers. Only when that succeeds does it
 * replace g_machine and give it a new id. OpenHostFoldersMachine builds a machine without a folder
 * from the last preset. Current() gates everything after that: user actions, RecordEvent and
 * ReadEvents throw std::logic_error until a machine is open, and events go to events.jsonl or, for
 * a machine without a folder, to memoryEvents.
 */
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"

#include "platform/sim/code_page.h"
#include "platform/sim/folder_names.h"
#include "platform/sim/json_fields.h"
#include "platform/sim/paths.h"
#include "platform/sim/registry.h"
#include "platform/sim/registry_tree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;
using nlohmann::json;

namespace sim {

namespace {

// Owns the current machine; assigning a new one destroys the old, so a Machine& taken from
// Current() must not be kept across an open.
std::unique_ptr<Machine> g_machine;
// Pre-incremented before each assignment, so an opened machine's id starts at 1 and never repeats
// within the process; the Machine default of 0 is never handed out.
uint64_t g_lastMachineId = 0;

// One row of the preset table; the version fields become the "os" object of machine.json, and
// missingLibraries becomes "missing_libraries".
struct Preset {
  const char* name;
  uint32_t platformId, major, minor, build;
  const char* servicePack;
  int bits;
  std::vector<std::string> missingLibraries;
};

// Built once on first call; the order matters, since PresetNames lists names in this order and
// OpenHostFoldersMachine takes back() as its machine.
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

// Any type not listed, kDriveFixed included, yields "fixed", so kDriveUnknown would also be
// written as "fixed".
const char* DriveTypeName(uint32_t type) {
  switch (type) {
    case plat::kDriveRemovable: return "removable";
    case plat::kDriveRemote: return "remote";
    case plat::kDriveCdrom: return "cdrom";
    case plat::kDriveRamdisk: return "ramdisk";
    default: return "fixed";
  }
}

// Exact, case-sensitive match; anything else gives kDriveUnknown, which ReadDrive turns into a
// field error.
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
  // Folder layout is derived from the preset's platform, major, minor and user, the same inputs
  // ReadMachine later uses for DefaultFolders.
  const json& os = m["os"];
  Folders f = DefaultFolders(os["platform"], os["major"], os["minor"], m["user"]);
  std::vector<std::string> paths = {f.windows, f.system, f.temp, "C:\\Program Files", "C:\\Program Files\\Common Files"};
  // Only 64-bit machines get the x86 Common Files folder; create_directories also makes its
  // "Program Files (x86)" parent.
  if (m["bits"] == 64) paths.push_back("C:\\Program Files (x86)\\Common Files");
  for (const auto& [csidl, path] : f.shell) paths.push_back(path);
  fs::path drive = fs::path(machineFolder) / "drives" / "c";
  for (const std::string& p : paths) {
    // Only paths on drive C are made, because the preset has only the drives/c folder; a folder on
    // another drive, or one shorter than "C:\", is skipped.
    if (p.size() < 3 || (p[0] != 'C' && p[0] != 'c')) continue;
    fs::path host = drive;
    // Splits the rest after "C:\" at backslashes and appends each name; "C:\Program Files\Common
    // Files" becomes drives/c/Program Files/Common Files.
    for (size_t start = 3; start < p.size();) {
      size_t end = p.find('\\', start);
      if (end == std::string::npos) end = p.size();
      host /= p.substr(start, end - start);
      start = end + 1;
    }
    // Errors are dropped: a folder that cannot be made is simply missing, and the result of
    // CreateMachine does not change.
    std::error_code ec;
    fs::create_directories(host, ec);
  }
}

}  // namespace

// Filled on the first call from the preset table, then returned as is.
const std::vector<std::string>& PresetNames() {
  static std::vector<std::string> names;
  if (names.empty())
    for (const Preset& p : Presets()) names.push_back(p.name);
  return names;
}

// Linear search by exact name; an unknown name returns a null json, which CreateMachine detects
// with is_null.
json PresetMachineJson(const std::string& preset) {
  for (const Preset& p : Presets()) {
    if (preset != p.name) continue;
    json os = {{"platform", p.platformId}, {"major", p.major}, {"minor", p.minor},
               {"build", p.build}, {"service_pack", p.servicePack}};
    // The one drive is C, fixed, in drives/c, with 64ull << 30 = 68719476736 bytes.
    json drives = json::array({{{"letter", "C"}, {"type", DriveTypeName(plat::kDriveFixed)},
                                {"folder", "drives/c"}, {"capacity", 64ull << 30}}});
    // Writes only keys that ReadMachine accepts, so a fresh machine always reopens.
    return {{"os", os}, {"bits", p.bits}, {"screen", {{"width", 1024}, {"height", 768}}},
            {"user", "User"}, {"current_folder", "C:\\"}, {"local_time", "2025-06-02T10:30:00"},
            {"drives", drives}, {"windows", json::array()}, {"missing_libraries", p.missingLibraries},
            {"in_use", json::array()}};
  }
  return json();
}

// Order: machine folder, drive folders, machine.json, standard folders, registry.reg; directory
// and registry.reg errors are ignored, and only the machine.json stream decides the result.
bool CreateMachine(const std::string& folder, const std::string& preset, std::string* error) {
  json m = PresetMachineJson(preset);
  if (m.is_null()) {
    *error = "unknown Windows version '" + preset + "'";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  // Each drive's "folder" is relative to the machine folder, as ReadDrive resolves it.
  for (const json& d : m["drives"]) fs::create_directories(fs::path(folder) / d["folder"].get<std::string>(), ec);
  std::ofstream out(fs::path(folder) / "machine.json");
  out << m.dump(2) << "\n";
  CreateStandardFolders(folder, m);
  const json& os = m["os"];
  std::ofstream(fs::path(folder) / "registry.reg") << DefaultRegistryText(os["platform"], os["major"], m["bits"]);
  // Checked after the other files are written, so a failure here still leaves the folders and
  // registry.reg behind.
  if (!out) {
    *error = "cannot write " + (fs::path(folder) / "machine.json").string();
    return false;
  }
  return true;
}

namespace {

// "YYYY-MM-DDTHH:MM:SS" from 1980 to 2099 with a real date; the day of the week is computed.
bool ParseLocalTime(const std::string& text, plat::LocalTime* t) {
  const char pattern[] = "dddd-dd-ddTdd:dd:dd";
  // sizeof counts the terminating NUL, so the text must be exactly 19 characters.
  if (text.size() != sizeof pattern - 1) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == 'd' ? !isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  // Every position read here was already checked as a digit, so stoi gets only digit strings.
  auto number = [&text](size_t at, size_t digits) { return std::stoi(text.substr(at, digits)); };
  int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2), se = number(17, 2);
  // February has 29 days here; the leap test below refuses February 29 in other years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // Hours, minutes and seconds cannot be negative, since they are plain digits, so only their
  // upper bounds are checked.
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap) ||
      h > 23 || mi > 59 || se > 59)
    return false;
  *t = plat::LocalTime{};
  t->year = static_cast<uint16_t>(y);
  t->month = static_cast<uint16_t>(mo);
  t->day = static_cast<uint16_t>(d);
  t->hour = static_cast<uint16_t>(h);
  t->minute = static_cast<uint16_t>(mi);
  t->second = static_cast<uint16_t>(se);
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};  // Sakamoto's method
  // January and February count in the previous year so that a leap day falls at that year's end;
  // the sum mod 7 gives 0 for Sunday through 6 for Saturday.
  int yy = mo < 3 ? y - 1 : y;
  t->dayOfWeek = static_cast<uint16_t>((yy + yy / 4 - yy / 100 + yy / 400 + kOffsets[mo - 1] + d) % 7);
  return true;
}

// The ranges machine.json accepts (docs/machine.md).
constexpr int64_t kMostBytes = int64_t{1} << 50;  // 1 PiB: capacities, free space, fills_after
constexpr const char* kWindowsPathForm = "a Windows path such as \"C:\\\\Folder\"";

// A Windows path with its drive: "C:" or "C:\..." (the folders of a machine, the current folder).
std::string WindowsPath(const JsonField& f) {
  // Only the first three characters are checked: "C:" and "C:\x" pass, "C:x" and "1:\x" are
  // refused, and the rest is kept unchanged.
  std::string path = f.String(kWindowsPathForm);
  if (path.size() < 2 || !isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
      (path.size() > 2 && path[2] != '\\'))
    f.Expected(kWindowsPathForm);
  return path;
}

// Empty strings are reported with the caller's description of the value.
std::string NonEmptyText(const JsonField& f, const char* what) {
  std::string text = f.String(what);
  if (text.empty()) f.Expected(what);
  return text;
}

std::vector<std::string> Texts(const JsonField& list, const char* what) {
  std::vector<std::string> texts;
  // Each element must be a non-empty string; an error names the element through At(i).
  for (size_t i = 0; i < list.Size(); ++i) texts.push_back(NonEmptyText(list.At(i), what));
  return texts;
}

// earlier holds the drives read so far; the letter is upper-cased before the duplicate check, so
// "c" after "C" is refused.
Drive ReadDrive(const JsonField& d, const std::string& machineFolder, const std::vector<Drive>& earlier) {
  d.Keys({"letter", "type", "folder", "capacity", "free", "fills_after"});
  const char* letterForm = "one letter A-Z";
  JsonField letterField = d.Get("letter");
  std::string letter = letterField.String(letterForm);
  if (letter.size() != 1 || !isalpha(static_cast<unsigned char>(letter[0]))) letterField.Expected(letterForm);
  Drive drive;
  drive.letter = static_cast<char>(toupper(static_cast<unsigned char>(letter[0])));
  for (const Drive& other : earlier)
    if (other.letter == drive.letter) letterField.Fail(std::string("drive ") + drive.letter + " is given twice");
  drive.type = plat::kDriveFixed;
  if (d.Has("type")) {
    const char* typeForm = "one of fixed, removable, cdrom, remote, ramdisk";
    drive.type = DriveTypeFromName(d.Get("type").String(typeForm));
    if (drive.type == plat::kDriveUnknown) d.Get("type").Expected(typeForm);
  }
  // The default folder is drives/ plus the lower-case letter, matching CreateMachine's layout;
  // relative folders resolve against the machine folder, absolute ones stay as given.
  fs::path f = d.Has("folder") ? fs::path(NonEmptyText(d.Get("folder"), "a folder of the host"))
                               : fs::path(std::string("drives/") + static_cast<char>(tolower(drive.letter)));
  // machineFolder is m->folder, which OpenMachine sets before ReadMachine runs; normalising
  // "m/./drives/c/" gives "m/drives/c/", then the loop trims it to "m/drives/c", leaving a lone
  // "/" intact.
  drive.folder = (f.is_absolute() ? f : fs::path(machineFolder) / f).lexically_normal().string();
  while (drive.folder.size() > 1 && drive.folder.back() == '/') drive.folder.pop_back();
  std::string bytesForm = "a number of bytes from 0 to " + std::to_string(kMostBytes) + " (1 PiB)";
  drive.capacity = d.Has("capacity") ? static_cast<uint64_t>(d.Get("capacity").Integer(0, kMostBytes, bytesForm))
                                     : 64ull << 30;
  // -1 means free space is the capacity less the files on the drive; a given value must lie within
  // this drive's capacity, so capacity is read first.
  drive.freeBytes = -1;
  if (d.Has("free"))
    drive.freeBytes = d.Get("free").Integer(0, static_cast<int64_t>(drive.capacity),
                                            "a number of bytes from 0 to the capacity, " + std::to_string(drive.capacity));
  // -1 means writes never run out of room.
  drive.fillsAfter = d.Has("fills_after") ? d.Get("fills_after").Integer(0, kMostBytes, bytesForm) : -1;
  return drive;
}

RunningWindow ReadWindow(const JsonField& w) {
  w.Keys({"class", "title", "answers", "iconic", "popup"});
  RunningWindow window;
  window.className = w.Has("class") ? w.Get("class").String() : "";
  window.title = w.Has("title") ? w.Get("title").String() : "";
  // Every field is optional; answers is limited to 32 bits, and a missing iconic is false.
  window.answer = w.Has("answers") ? static_cast<uint32_t>(w.Get("answers").Integer(0, 0xFFFFFFFFll)) : 0;
  window.iconic = w.Has("iconic") && w.Get("iconic").Bool();
  window.popupTitle = w.Has("popup") ? w.Get("popup").String() : "";
  return window;
}

// "folders": {"windows": ..., "system": ..., "temp": ..., "shell": {"26": "C:\\...", "28": null}}: a
// path replaces a folder, null removes a shell folder.
void ReadFolderOverrides(const JsonField& o, Folders* folders) {
  // Applied on top of DefaultFolders, so only the folders named here change.
  o.Keys({"windows", "system", "temp", "shell"});
  if (o.Has("windows")) folders->windows = WindowsPath(o.Get("windows"));
  if (o.Has("system")) folders->system = WindowsPath(o.Get("system"));
  if (o.Has("temp")) folders->temp = WindowsPath(o.Get("temp"));
  if (!o.Has("shell")) return;
  JsonField shell = o.Get("shell");
  for (const std::string& key : shell.MemberNames()) {
    JsonField entry = shell.Member(key);
    // The digits-only, at-most-three-characters test runs before stoi, so stoi never sees other
    // text; "007" is accepted as 7, while "256" and "-1" are refused.
    if (key.empty() || key.size() > 3 || key.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(key) > 255)
      entry.Fail("expected a CSIDL number from 0 to 255 as the name, got \"" + key + "\"");
    int csidl = std::stoi(key);
    // null removes that CSIDL; a path adds it or replaces it.
    if (entry.IsNull()) folders->shell.erase(csidl);
    else folders->shell[csidl] = WindowsPath(entry);
  }
}

UnreadableFile ReadUnreadable(const JsonField& u) {
  UnreadableFile file;
  // A bare string is just the path, with opens 0 and from -1, so the file cannot be opened at all.
  if (u.IsString()) {
    file.path = WindowsPath(u);
  } else {
    u.Keys({"path", "opens", "from", "error"});
    file.path = WindowsPath(u.Get("path"));
    if (u.Has("opens")) file.opens = static_cast<uint32_t>(u.Get("opens").Integer(0, 0xFFFFFFFFll));
    if (u.Has("from")) file.from = u.Get("from").Integer(0, INT64_MAX, "a byte offset of 0 or more");
    if (u.Has("error")) file.error = static_cast<uint32_t>(u.Get("error").Integer(1, 0xFFFF, "a Windows error code from 1 to 65535"));
  }
  // A file that cannot be opened is refused (access denied); a bad sector is a data error
  // (ERROR_CRC, "Data error (cyclic redundancy check)").
  if (file.error == 0) file.error = file.from >= 0 ? plat::kErrorCrc : plat::kErrorAccessDenied;
  return file;
}

// A program's run time is at most a day of the machine's clock.
constexpr int64_t kLongestRunMs = 86400000;

DescribedProgram ReadProgram(const JsonField& p, const std::vector<DescribedProgram>& earlier) {
  p.Keys({"path", "exit_code", "runs_ms", "writes"});
  DescribedProgram program;
  JsonField pathField = p.Get("path");
  program.path = WindowsPath(pathField);
  // Paths are compared with SameName against the programs read before this one.
  for (const DescribedProgram& other : earlier)
    if (SameName(other.path, program.path)) pathField.Fail("the program " + program.path + " is described twice");
  if (p.Has("exit_code")) program.exitCode = static_cast<uint32_t>(p.Get("exit_code").Integer(0, 0xFFFFFFFFll));
  if (p.Has("runs_ms"))
    program.runsMs = static_cast<uint32_t>(
        p.Get("runs_ms").Integer(0, kLongestRunMs, "a number of milliseconds from 0 to 86400000 (a day)"));
  if (p.Has("writes")) {
    JsonField writes = p.Get("writes");
    for (size_t i = 0; i < writes.Size(); ++i) {
      JsonField w = writes.At(i);
      w.Keys({"path", "text"});
      // Each write needs a path and a text; the path must be a Windows path.
      program.writes.push_back(ProgramWrite{WindowsPath(w.Get("path")), w.Get("text").String()});
    }
  }
  return program;
}

// Every field of machine.json, checked: a wrong type, a value out of its range and an unknown
// field are refused with the field's name (std::runtime_error).
void ReadMachine(const JsonField& j, Machine* m) {
  // Any key outside this list is refused, so a misspelt field fails instead of being ignored.
  j.Keys({"os", "version_query_fails", "bits", "screen", "user", "current_folder", "drives", "windows",
          "missing_libraries", "missing_functions", "folders", "in_use", "unreadable", "local_time",
          "registry_faults", "programs", "fonts"});
  // Windows 10 defaults; a partial "os" keeps the rest, so {"major": 5} alone gives platform NT,
  // minor 0, build 19045.
  m->platformId = plat::kPlatformNt;
  m->major = 10;
  m->minor = 0;
  m->build = 19045;
  if (j.Has("os")) {
    JsonField os = j.Get("os");
    os.Keys({"platform", "major", "minor", "build", "service_pack"});
    if (os.Has("platform"))
      m->platformId = static_cast<uint32_t>(os.Get("platform").Integer(1, 2, "1 (the 9x family) or 2 (the NT family)"));
    if (os.Has("major")) m->major = static_cast<uint32_t>(os.Get("major").Integer(3, 10));
    if (os.Has("minor")) m->minor = static_cast<uint32_t>(os.Get("minor").Integer(0, 99));
    if (os.Has("build")) m->build = static_cast<uint32_t>(os.Get("build").Integer(0, 65535));
    if (os.Has("service_pack")) {
      JsonField sp = os.Get("service_pack");
      m->servicePack = sp.String("a text of at most 127 characters");
      if (m->servicePack.size() > 127) sp.Expected("a text of at most 127 characters");
    }
  }
  m->versionQueryFails = j.Has("version_query_fails") && j.Get("version_query_fails").Bool();
  // Integer(32, 64) also lets 33 to 63 through; the next line narrows the value to exactly 32 or
  // 64.
  m->bits = j.Has("bits") ? static_cast<int>(j.Get("bits").Integer(32, 64, "32 or 64")) : 64;
  if (m->bits != 32 && m->bits != 64) j.Get("bits").Expected("32 or 64");
  m->screenWidth = 1024;
  m->screenHeight = 768;
  if (j.Has("screen")) {
    JsonField screen = j.Get("screen");
    screen.Keys({"width", "height"});
    if (screen.Has("width")) m->screenWidth = static_cast<int>(screen.Get("width").Integer(640, 7680));
    if (screen.Has("height")) m->screenHeight = static_cast<int>(screen.Get("height").Integer(480, 4320));
  }
  m->user = "User";
  if (j.Has("user")) {
    const char* userForm = "a user name of 1 to 20 characters without \" / \\ [ ] : ; | = , + * ? < >";
    JsonField user = j.Get("user");
    m->user = user.String(userForm);
    // Empty, longer than 20, or containing one of the listed characters is refused.
    if (m->user.empty() || m->user.size() > 20 || m->user.find_first_of("\"/\\[]:;|=,+*?<>") != std::string::npos)
      user.Expected(userForm);
  }
  m->currentFolder = j.Has("current_folder") ? WindowsPath(j.Get("current_folder")) : "C:\\";
  if (j.Has("drives")) {
    JsonField drives = j.Get("drives");
    // Each drive is checked against the drives already pushed, for duplicate letters.
    for (size_t i = 0; i < drives.Size(); ++i) m->drives.push_back(ReadDrive(drives.At(i), m->folder, m->drives));
  }
  if (j.Has("windows")) {
    JsonField windows = j.Get("windows");
    for (size_t i = 0; i < windows.Size(); ++i) m->windows.push_back(ReadWindow(windows.At(i)));
  }
  if (j.Has("missing_libraries")) m->missingLibraries = Texts(j.Get("missing_libraries"), "a library's file name");
  if (j.Has("missing_functions")) m->missingFunctions = Texts(j.Get("missing_functions"), "a function's name");
  // Computed only after platform, version and user are final; overrides then patch the result.
  m->folders = DefaultFolders(m->platformId, m->major, m->minor, m->user);
  if (j.Has("folders")) ReadFolderOverrides(j.Get("folders"), &m->folders);
  if (j.Has("in_use")) {
    JsonField inUse = j.Get("in_use");
    for (size_t i = 0; i < inUse.Size(); ++i) m->inUse.push_back(WindowsPath(inUse.At(i)));
  }
  if (j.Has("unreadable")) {
    JsonField unreadable = j.Get("unreadable");
    for (size_t i = 0; i < unreadable.Size(); ++i) m->unreadable.push_back(ReadUnreadable(unreadable.At(i)));
  }
  if (j.Has("programs")) {
    JsonField programs = j.Get("programs");
    for (size_t i = 0; i < programs.Size(); ++i) m->programs.push_back(ReadProgram(programs.At(i), m->programs));
  }
  if (j.Has("fonts")) {
    JsonField fonts = j.Get("fonts");
    for (size_t i = 0; i < fonts.Size(); ++i) m->fonts.push_back(WindowsPath(fonts.At(i)));
  }
  const char* timeForm = "a date and time YYYY-MM-DDTHH:MM:SS from 1980 to 2099";
  // An absent key uses a valid constant, so the Get("local_time") on the failure path is reached
  // only when the key was given.
  std::string time = j.Has("local_time") ? j.Get("local_time").String(timeForm) : "2025-06-02T10:30:00";
  if (!ParseLocalTime(time, &m->localTime)) j.Get("local_time").Expected(timeForm);
  // The registry reads its faults again whenever machine.json changes; here they are checked.
  if (j.Has("registry_faults")) {
    JsonField faults = j.Get("registry_faults");
    const char* keyForm = "a full key name such as \"HKEY_LOCAL_MACHINE\\\\SOFTWARE\\\\Locked\"";
    for (size_t i = 0; i < faults.Size(); ++i) {
      std::vector<std::string> path;
      // Only checked here; the faults are not stored in Machine. Each must split into a key path
      // whose first part is a root name.
      if (!SplitKeyName(faults.At(i).String(keyForm), &path) || !IsRootName(path[0])) faults.At(i).Expected(keyForm);
    }
  }
}

// The line and column of a byte of a text, counted from 1.
std::string LineAndColumn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  // Counts bytes, not characters: a two-byte UTF-8 character advances the column by two.
  for (size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool OpenMachine(const std::string& folder, std::string* error) {
  // Cached folder names are dropped first, even when this open then fails.
  ForgetFolderNames();
  std::ifstream in(fs::path(folder) / "machine.json", std::ios::binary);
  if (!in) {
    *error = "no machine.json in " + folder;
    return false;
  }
  // Read in binary so that parse_error byte offsets match the text passed to LineAndColumn.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  json j;
  try {
    j = json::parse(text);
  } catch (const json::parse_error& e) {
    // Where the parser stopped: the last character of the token it could not take.
    *error = "machine.json: " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": not valid JSON";
    return false;
  }
  // Built on the side: g_machine is replaced only after ReadMachine succeeds, so a failed open
  // leaves the previous machine current.
  auto m = std::make_unique<Machine>();
  m->folder = folder;
  try {
    ReadMachine(JsonField(j, "machine.json"), m.get());
  } catch (const std::runtime_error& e) {
    *error = e.what();
    return false;
  }
  // Ids advance only for machines that open successfully.
  m->id = ++g_lastMachineId;
  g_machine = std::move(m);
  return true;
}

void OpenHostFoldersMachine(const std::vector<std::pair<char, std::string>>& drives) {
  auto m = std::make_unique<Machine>();
  // back() is the "10" preset.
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
    // Every drive is fixed with 64 GiB, -1 free (computed from files) and the default no-limit
    // fillsAfter; letters are not checked for duplicates.
    m->drives.push_back(Drive{static_cast<char>(toupper(static_cast<unsigned char>(letter))), plat::kDriveFixed,
                              folder, 64ull << 30, -1});
  }
  m->currentFolder = std::string(1, m->drives.empty() ? 'C' : m->drives[0].letter) + ":\\";
  m->folders = DefaultFolders(m->platformId, m->major, m->minor, m->user);
  // The constant always parses, so the result is not checked.
  ParseLocalTime("2025-06-02T10:30:00", &m->localTime);
  m->id = ++g_lastMachineId;
  g_machine = std::move(m);
}

// Throws through Current() when no machine is open.
std::vector<nlohmann::ordered_json>& MemoryEvents() { return Current().memoryEvents; }

Machine& Current() {
  if (!g_machine) throw std::logic_error("no simulated machine is open");
  return *g_machine;
}

bool HasMachine() { return g_machine != nullptr; }

// Strips spaces, tabs and carriage returns, so CRLF script files read the same as LF ones.
static std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Every line is checked before any action is stored, so a bad line leaves the previous actions in
// place.
bool LoadUserScript(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the user script " + path;
    return false;
  }
  std::vector<std::string> actions;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // '#' starts a comment anywhere on the line; with no '#', find gives npos and substr keeps the
    // whole line.
    line = Trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::string action, problem;
    if (!ReadUserAction(line, &action, &problem)) {
      *error = path + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
    actions.push_back(action);
  }
  // Throws through Current() when no machine is open, even though the script read well.
  SetUserActions(actions);
  return true;
}

// Restarts at the first action, dropping any progress through the earlier list.
void SetUserActions(const std::vector<std::string>& actions) {
  Current().userActions = actions;
  Current().nextUserAction = 0;
}

namespace {

// The installer's texts are ANSI; events are UTF-8.
void ConvertTexts(nlohmann::ordered_json& value) {
  // Only string values are converted; object keys and non-string values stay as they are, and
  // arrays and objects are walked recursively.
  if (value.is_string()) {
    value = Utf8FromAnsi(value.get<std::string>());
  } else if (value.is_structured()) {
    for (auto& item : value) ConvertTexts(item);
  }
}

}  // namespace

void RecordEvent(const std::string& name, json details) {
  nlohmann::ordered_json line;
  // Set first, so ordered_json writes it first; a details key named "event" would overwrite it.
  line["event"] = name;
  for (auto& [key, value] : details.items()) line[key] = value;
  ConvertTexts(line);
  // A machine without a folder keeps its events in memory.
  if (Current().folder.empty()) {
    Current().memoryEvents.push_back(line);
    return;
  }
  // Each call reopens the file in append mode, so lines from earlier runs on this machine stay.
  std::ofstream out(fs::path(Current().folder) / "events.jsonl", std::ios::app);
  out << line.dump() << "\n";
}

std::vector<nlohmann::ordered_json> ReadEvents() {
  // Returns a copy of the in-memory list.
  if (Current().folder.empty()) return Current().memoryEvents;
  std::vector<nlohmann::ordered_json> events;
  std::ifstream in(fs::path(Current().folder) / "events.jsonl");
  std::string line;
  while (std::getline(in, line))
    if (!line.empty()) events.push_back(nlohmann::ordered_json::parse(line));
  return events;
}

}  // namespace sim
