// The current machine's registry: registry.reg read into a tree, written back after every
// change; its faults from machine.json; the 32-bit view of a 64-bit machine.
#include "platform/sim/registry.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/registry_state.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

// What registry.reg or machine.json looked like when last read or written: whether it existed, its
// modification time and its size. Two stamps that differ mean the file changed on disk since then.
struct FileStamp {
  bool exists = false;
  int64_t time = 0;
  uintmax_t size = 0;
  bool operator==(const FileStamp& o) const { return exists == o.exists && time == o.time && size == o.size; }
};

// A missing or unreadable file gives the default stamp (exists false, zeros), so two checks of a
// missing file compare equal. If the size cannot be read after the time was, the whole stamp falls
// back to the default rather than staying half filled.
FileStamp StampOf(const fs::path& path) {
  FileStamp s;
  std::error_code ec;
  auto time = fs::last_write_time(path, ec);
  if (ec) return s;
  s.size = fs::file_size(path, ec);
  if (ec) return FileStamp();
  s.exists = true;
  s.time = static_cast<int64_t>(time.time_since_epoch().count());
  return s;
}

// The single cached registry of the machine named by machineId. The fault list is stored already
// folded. generation counts machine switches and survives reloads of the same machine, so
// registry_api.cpp can tell when its open handles belong to another machine.
struct LoadedState {
  bool loaded = false;
  uint64_t machineId = 0;
  std::string folder;
  FileStamp registryStamp;
  FileStamp machineStamp;
  RegistryTree tree;
  std::vector<std::vector<std::string>> faults;  // folded names
  uint64_t generation = 0;
};

LoadedState g_state;

// Folds every name with FoldedName, so that comparisons ignore case.
std::vector<std::string> Folded(const std::vector<std::string>& path) {
  std::vector<std::string> out;
  for (const std::string& name : path) out.push_back(FoldedName(name));
  return out;
}

// Only path's names are folded here; prefix must be folded already, as the stored fault lists are.
// Example: path {"hkey_local_machine","Software","X"} starts with
// {"HKEY_LOCAL_MACHINE","SOFTWARE"}.
bool StartsWith(const std::vector<std::string>& path, const std::vector<std::string>& prefix) {
  if (prefix.size() > path.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (FoldedName(path[i]) != prefix[i]) return false;
  return true;
}

// No file, unparsable JSON, a non-object or no "registry_faults" key all mean no faults. A
// "registry_faults" entry that is present but is not a list of strings, each splitting into a name
// that begins with a root key, throws instead.
std::vector<std::vector<std::string>> ReadFaults(const fs::path& machineJson) {
  std::vector<std::vector<std::string>> faults;
  std::ifstream in(machineJson);
  if (!in) return faults;
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("registry_faults")) return faults;
  const nlohmann::json& list = j["registry_faults"];
  if (!list.is_array()) throw std::runtime_error("machine.json: registry_faults is not a list of key names");
  for (const nlohmann::json& entry : list) {
    std::vector<std::string> path;
    if (!entry.is_string() || !SplitKeyName(entry.get<std::string>(), &path) || !IsRootName(path[0]))
      throw std::runtime_error("machine.json: registry_faults: " + entry.dump() + " is not a full key name");
    faults.push_back(Folded(path));
  }
  return faults;
}

// Rebuilds the state from scratch but carries generation over. The stamps are taken before
// registry.reg is read, so a change made during the read shows up as a stale stamp on the next
// check. A parse failure throws with the file's path.
void Load() {
  const Machine& m = Current();
  uint64_t generation = g_state.generation;
  g_state = LoadedState();
  g_state.machineId = m.id;
  g_state.folder = m.folder;
  g_state.generation = generation;
  // This default text stands when the machine has no folder or its folder has no registry.reg.
  std::string text = DefaultRegistryText(m.platformId, m.major, m.bits);
  if (!m.folder.empty()) {
    fs::path file = fs::path(m.folder) / "registry.reg";
    g_state.registryStamp = StampOf(file);
    g_state.machineStamp = StampOf(fs::path(m.folder) / "machine.json");
    g_state.faults = ReadFaults(fs::path(m.folder) / "machine.json");
    if (g_state.registryStamp.exists) {
      std::ifstream in(file, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  std::string error;
  if (!ParseRegistryText(text, &g_state.tree, &error))
    throw std::runtime_error((fs::path(m.folder) / "registry.reg").string() + ": " + error);
  g_state.loaded = true;
}

}  // namespace

// A different machine id bumps generation and forces a load. On the same machine, a folder-backed
// registry reloads when registry.reg or machine.json changed on disk. A machine without a folder
// loads once and then keeps only its in-memory tree.
RegistryTree& LoadedRegistry() {
  const Machine& m = Current();
  bool sameMachine = g_state.machineId == m.id;
  if (!sameMachine) {
    g_state.loaded = false;
    ++g_state.generation;
    g_state.machineId = m.id;
    g_state.folder = m.folder;
  }
  bool stale = !g_state.loaded;
  if (!stale && !m.folder.empty())
    stale = !(StampOf(fs::path(m.folder) / "registry.reg") == g_state.registryStamp) ||
            !(StampOf(fs::path(m.folder) / "machine.json") == g_state.machineStamp);
  if (stale) Load();
  return g_state.tree;
}

// Calls LoadedRegistry first so that a machine switch has raised generation before it is read.
uint64_t RegistryMachineGeneration() {
  LoadedRegistry();
  return g_state.generation;
}

// Writes to registry.reg.new and renames it over registry.reg, so a failed write leaves the old
// file whole. On any failure, loaded is cleared, so the next LoadedRegistry rereads the disk and
// drops the unsaved in-memory change.
bool SaveRegistry() {
  const std::string& folder = Current().folder;
  if (folder.empty()) return true;  // a machine without a folder keeps its registry in memory
  fs::path file = fs::path(folder) / "registry.reg";
  fs::path temporary = fs::path(folder) / "registry.reg.new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  if (!out) {
    g_state.loaded = false;
    return false;
  }
  out << FormatRegistryText(g_state.tree);
  out.close();
  std::error_code ec;
  if (out) fs::rename(temporary, file, ec);
  if (!out || ec) {
    fs::remove(temporary, ec);
    g_state.loaded = false;
    return false;
  }
  // Restamped so that this process's own write is not taken for an outside change and reloaded.
  g_state.registryStamp = StampOf(file);
  return true;
}

// True when path is a fault key or lies below one. With the fault HKEY_LOCAL_MACHINE\SOFTWARE\X,
// the path ...\SOFTWARE\X\Y is faulted but ...\SOFTWARE is not. It reads the faults LoadedRegistry
// last loaded.
bool RegistryFaulted(const std::vector<std::string>& path) {
  for (const auto& fault : g_state.faults)
    if (StartsWith(path, fault)) return true;
  return false;
}

// Also true when a fault lies below path: deleting HKEY_LOCAL_MACHINE\SOFTWARE is refused if
// ...\SOFTWARE\X is faulted.
bool RegistryFaultWithin(const std::vector<std::string>& path) {
  std::vector<std::string> folded = Folded(path);
  for (const auto& fault : g_state.faults)
    if (StartsWith(fault, folded)) return true;
  return RegistryFaulted(path);
}

bool RegistryNtFamily() { return Current().platformId == plat::kPlatformNt; }

bool RegistryHas32BitView() { return RegistryNtFamily() && Current().bits == 64; }

// Redirection happens only on a 64-bit NT machine and only when the 64-bit view is not asked for;
// a view of 0 or the 32-bit flag both redirect. Example: {"HKEY_LOCAL_MACHINE","Software","Foo"}
// becomes {"HKEY_LOCAL_MACHINE","Software","WOW6432Node","Foo"}. A path already under WOW6432Node,
// or outside HKEY_LOCAL_MACHINE\SOFTWARE, is returned unchanged.
std::vector<std::string> RegistryView(std::vector<std::string> path, uint32_t view) {
  if (!RegistryHas32BitView() || view == plat::kKeyWow64_64Key) return path;
  if (path.size() >= 2 && FoldedName(path[0]) == "HKEY_LOCAL_MACHINE" && FoldedName(path[1]) == "SOFTWARE" &&
      !(path.size() >= 3 && FoldedName(path[2]) == "WOW6432NODE"))
    path.insert(path.begin() + 2, "WOW6432Node");
  return path;
}

std::string DefaultRegistryText(uint32_t platformId, uint32_t major, int bits) {
  const char* const kCurrentVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  const char* const kCurrentVersion32 = "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion";
  bool both = platformId == plat::kPlatformNt && bits == 64;
  RegistryTree tree;
  tree.Create({"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows", "CurrentVersion", "Run"});
  tree.Create({"HKEY_CURRENT_USER", "Software", "Microsoft", "Windows", "CurrentVersion", "RunOnce"});
  // Fills one view's CurrentVersion key. The "(x86)" names are added to the native view of a
  // 64-bit NT machine and to its WOW6432Node view, where ProgramFilesDir itself is the (x86)
  // folder.
  auto folders = [&](const char* key, const std::string& programFiles, bool x86Names) {
    std::vector<std::string> path;
    SplitKeyName(key, &path);
    RegistryNode* node = tree.Create(path);
    // String data is stored with its terminating NUL, as REG_SZ data read back through
    // RegistryQueryValue includes it.
    auto text = [](const std::string& s) { return s + '\0'; };
    node->SetValue("ProgramFilesDir", plat::kRegSz, text(programFiles));
    node->SetValue("CommonFilesDir", plat::kRegSz, text(programFiles + "\\Common Files"));
    if (x86Names) {
      node->SetValue("ProgramFilesDir (x86)", plat::kRegSz, text("C:\\Program Files (x86)"));
      node->SetValue("CommonFilesDir (x86)", plat::kRegSz, text("C:\\Program Files (x86)\\Common Files"));
    }
    for (const char* sub : {"App Paths", "Run", "RunOnce", "SharedDLLs", "Uninstall"}) node->AddSubkey(sub);
  };
  // A few of the shell's associations, so that documents and web addresses can be opened.
  auto text = [](const std::string& s) { return s + '\0'; };
  auto association = [&](const std::string& className, uint32_t type, const std::string& command) {
    tree.Create({"HKEY_CLASSES_ROOT", className, "shell", "open", "command"})->SetValue("", type, text(command));
  };
  const std::string browser = "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" \"%1\"";
  for (const char* extension : {".txt", ".log", ".ini"})
    tree.Create({"HKEY_CLASSES_ROOT", extension})->SetValue("", plat::kRegSz, text(extension == std::string(".ini") ? "inifile" : "txtfile"));
  for (const char* extension : {".htm", ".html"})
    tree.Create({"HKEY_CLASSES_ROOT", extension})->SetValue("", plat::kRegSz, text("htmlfile"));
  association("txtfile", plat::kRegExpandSz, "%SystemRoot%\\notepad.exe \"%1\"");
  association("inifile", plat::kRegExpandSz, "%SystemRoot%\\notepad.exe \"%1\"");
  association("htmlfile", plat::kRegSz, browser);
  association("http", plat::kRegSz, browser);
  association("https", plat::kRegSz, browser);
  association("Folder", plat::kRegExpandSz, "%SystemRoot%\\explorer.exe \"%1\"");
  folders(kCurrentVersion, "C:\\Program Files", both);
  if (both) folders(kCurrentVersion32, "C:\\Program Files (x86)", true);
  // The registered fonts: the 9x family keeps them beside its other settings, the NT family
  // under "Windows NT" (in both views of a 64-bit machine).
  if (platformId == plat::kPlatformNt) {
    tree.Create({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows NT", "CurrentVersion", "Fonts"});
    if (both) tree.Create({"HKEY_LOCAL_MACHINE", "SOFTWARE", "WOW6432Node", "Microsoft", "Windows NT", "CurrentVersion", "Fonts"});
  } else {
    tree.Create({"HKEY_LOCAL_MACHINE", "SOFTWARE", "Microsoft", "Windows", "CurrentVersion", "Fonts"});
  }
  // Every Windows has the session manager's key; the NT family keeps the renames due at the
  // next start in it.
  tree.Create({"HKEY_LOCAL_MACHINE", "SYSTEM", "CurrentControlSet", "Control", "Session Manager"});
  (void)major;
  return FormatRegistryText(tree);
}

// Empty pieces are dropped, so "A\\\\B\\" names the path A, B. The loop runs while start <= size,
// so a last piece with no trailing backslash is kept. view64 passes the 64-bit flag, which leaves
// the path unredirected; otherwise view 0 redirects on a 64-bit machine.
std::string RegistryKeyName(uint32_t root, const std::string& subkey, bool view64) {
  std::vector<std::string> path;
  switch (root) {
    case plat::kHkeyClassesRoot: path = {"HKEY_CLASSES_ROOT"}; break;
    case plat::kHkeyCurrentUser: path = {"HKEY_CURRENT_USER"}; break;
    case plat::kHkeyLocalMachine: path = {"HKEY_LOCAL_MACHINE"}; break;
    case plat::kHkeyUsers: path = {"HKEY_USERS"}; break;
    default: return std::string();
  }
  size_t start = 0;
  while (start <= subkey.size()) {
    size_t end = subkey.find('\\', start);
    if (end == std::string::npos) end = subkey.size();
    if (end > start) path.push_back(subkey.substr(start, end - start));
    start = end + 1;
  }
  return JoinKeyName(RegistryView(path, view64 ? plat::kKeyWow64_64Key : 0));
}

namespace {

// Null for a name SplitKeyName rejects or for a missing key. It goes through LoadedRegistry, so
// changes made on disk are seen.
RegistryNode* FindByName(const std::string& fullName) {
  std::vector<std::string> path;
  if (!SplitKeyName(fullName, &path)) return nullptr;
  return LoadedRegistry().Find(path);
}

}  // namespace

bool RegistryKeyExists(const std::string& fullName) { return FindByName(fullName) != nullptr; }

bool RegistryReadValue(const std::string& fullName, const std::string& valueName, uint32_t* type, std::string* data) {
  RegistryNode* node = FindByName(fullName);
  RegistryValue* v = node ? node->Value(valueName) : nullptr;
  if (!v) return false;
  if (type) *type = v->type;
  if (data) *data = v->data;
  return true;
}

std::vector<std::string> RegistrySubkeyNames(const std::string& fullName) {
  std::vector<std::string> names;
  if (RegistryNode* node = FindByName(fullName))
    for (const auto& [folded, sub] : node->subkeys) names.push_back(sub->name);
  return names;
}

std::vector<std::string> RegistryValueNames(const std::string& fullName) {
  std::vector<std::string> names;
  if (RegistryNode* node = FindByName(fullName))
    for (const RegistryValue& v : node->values) names.push_back(v.name);
  return names;
}

}  // namespace sim
