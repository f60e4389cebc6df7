#include "platform/sim/restart.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/registry.h"
#include "platform/sim/registry_state.h"
#include "platform/system.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSessionManager[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPendingValue[] = "PendingFileRenameOperations";
constexpr char kNtPrefix[] = "\\??\\";

// The strings of a REG_MULTI_SZ value in pairs. An empty destination is a string of its own,
// so the list is read by the value's size rather than up to the first empty string.
std::vector<std::pair<std::string, std::string>> SplitPairs(const std::string& data) {
  std::vector<std::string> strings;
  size_t at = 0;
  while (at < data.size()) {
    size_t end = data.find('\0', at);
    if (end == std::string::npos) end = data.size();
    strings.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  // The list's own terminator reads as one more empty string.
  if (strings.size() % 2 == 1 && strings.back().empty()) strings.pop_back();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

std::string FullPath(const char* path) {
  char full[plat::kMaxPath];
  uint32_t n = plat::FullPathName(path, full, sizeof full);
  return n > 0 && n < sizeof full ? std::string(full, n) : std::string(path);
}

std::string WithoutPrefix(std::string path) {
  if (path.compare(0, 4, kNtPrefix) == 0) path.erase(0, 4);
  return path;
}

// A file operation as the system carries it out while it starts: nothing holds a file open.
std::string Carry(const std::string& source, const std::string& destination, bool replace) {
  if (destination.empty()) {
    // A folder is deleted only when it is empty by then, as Windows does.
    uint32_t attributes = plat::FileAttributes(source.c_str());
    bool folder = attributes != plat::kInvalidAttributes && (attributes & plat::kAttributeDirectory);
    if (folder ? plat::RemoveFolder(source.c_str()) : plat::DeletePath(source.c_str())) return "deleted " + source;
    return "could not delete " + source + " (error " + std::to_string(plat::LastError()) + ")";
  }
  if (replace && plat::FileAttributes(destination.c_str()) != plat::kInvalidAttributes &&
      !plat::DeletePath(destination.c_str()))
    return "could not replace " + destination + " (error " + std::to_string(plat::LastError()) + ")";
  if (plat::MovePath(source.c_str(), destination.c_str())) return "renamed " + source + " to " + destination;
  return "could not rename " + source + " to " + destination + " (error " + std::to_string(plat::LastError()) +
         ")";
}

void CarryPendingRenames(sim::RestartReport* report) {
  std::vector<std::string> key;
  if (!sim::SplitKeyName(std::string("HKEY_LOCAL_MACHINE\\") + kSessionManager, &key)) return;
  sim::RegistryNode* node = sim::LoadedRegistry().Find(key);
  if (!node || !node->Value(kPendingValue)) return;
  for (const auto& [from, to] : sim::PendingRenames()) {
    bool replace = !to.empty() && to[0] == '!';
    std::string destination = WithoutPrefix(replace ? to.substr(1) : to);
    report->operations.push_back(Carry(WithoutPrefix(from), destination, replace));
  }
  node = sim::LoadedRegistry().Find(key);
  if (node) node->RemoveValue(kPendingValue);
  sim::SaveRegistry();
}

// WININIT.INI's "Rename" section, line by line in file order: "NUL=path" deletes the file,
// "new=old" renames old to new (replacing it). The file is kept as WININIT.BAK afterwards.
void CarryWininit(sim::RestartReport* report) {
  char windows[plat::kMaxPath];
  if (!plat::WindowsFolder(windows, sizeof windows)) return;
  std::string ini = std::string(windows) + "\\WININIT.INI";
  sim::HostPath host;
  if (sim::ResolvePath(ini, &host) != 0 || !host.exists) return;
  std::ifstream in(host.host, std::ios::binary);
  std::string line;
  bool inRename = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inRename = sim::SameName(line, "[Rename]");
      continue;
    }
    size_t equals = line.find('=');
    if (!inRename || equals == std::string::npos) continue;
    std::string name = line.substr(0, equals), value = line.substr(equals + 1);
    if (sim::SameName(name, "NUL"))
      report->operations.push_back(Carry(value, "", false));
    else
      report->operations.push_back(Carry(value, name, true));
  }
  in.close();
  std::string backup = std::string(windows) + "\\WININIT.BAK";
  if (plat::FileAttributes(backup.c_str()) != plat::kInvalidAttributes) plat::DeletePath(backup.c_str());
  plat::MovePath(ini.c_str(), backup.c_str());
}

// Windows takes each run-once value off its key and then starts its command.
void TakeRunOnce(const std::string& keyName, sim::RestartReport* report, std::vector<std::string>* commands) {
  std::vector<std::string> key;
  if (!sim::SplitKeyName(keyName, &key)) return;
  sim::RegistryNode* node = sim::LoadedRegistry().Find(key);
  if (!node || node->values.empty()) return;
  std::vector<sim::RegistryValue> values = node->values;
  for (const sim::RegistryValue& value : values) {
    std::string command = value.data;
    if (!command.empty() && command.back() == '\0') command.pop_back();
    report->runOnce.push_back(value.name + "=" + command);
    commands->push_back(command);
    node->RemoveValue(value.name);
  }
  sim::SaveRegistry();
}

// Starts a run-once command and waits for its end, as Windows does with the machine's run-once
// commands: what became of it.
std::string StartRunOnceCommand(const std::string& command) {
  plat::ProcessHandle process = plat::StartProcess(command.c_str());
  if (!process) return "not started (error " + std::to_string(plat::LastError()) + ")";
  uint32_t code = plat::kStillActive;
  while (plat::ProcessRunning(process)) plat::SleepFor(1000);
  plat::ProcessExitCode(process, &code);
  plat::CloseProcess(process);
  return "exit code " + std::to_string(static_cast<int32_t>(code));
}

void ReleaseFilesInUse(sim::RestartReport* report) {
  sim::Machine& m = sim::Current();
  report->releasedInUse = m.inUse;
  if (m.inUse.empty()) return;
  m.inUse.clear();
  if (m.folder.empty()) return;
  fs::path file = fs::path(m.folder) / "machine.json";
  nlohmann::json j;
  std::ifstream in(file);
  if (!(in >> j) || !j.is_object()) return;
  in.close();
  j["in_use"] = nlohmann::json::array();
  std::ofstream(file) << j.dump(2) << "\n";
}

}  // namespace

namespace plat {

bool MovePathAtRestart(const char* from, const char* to, bool replace) {
  if (sim::Current().platformId != kPlatformNt) {
    SetLastError(kErrorCallNotImplemented);
    return false;
  }
  RegistryKey key;
  uint32_t e = RegistryCreateKey(RootKey(kHkeyLocalMachine), kSessionManager, kKeyAllAccess, &key, nullptr);
  if (e != 0) {
    SetLastError(e);
    return false;
  }
  std::string data;
  for (const auto& [source, destination] : sim::PendingRenames()) {
    data += source + '\0';
    data += destination + '\0';
  }
  data += kNtPrefix + FullPath(from) + '\0';
  if (to) data += std::string(replace ? "!" : "") + kNtPrefix + FullPath(to);
  data += '\0';
  data += '\0';
  e = RegistrySetValue(key, kPendingValue, kRegMultiSz, data.data(), static_cast<uint32_t>(data.size()));
  RegistryCloseKey(key);
  if (e != 0) {
    SetLastError(e);
    return false;
  }
  return true;
}

}  // namespace plat

namespace sim {

std::vector<std::pair<std::string, std::string>> PendingRenames() {
  uint32_t type = 0;
  std::string data;
  if (!RegistryReadValue(std::string("HKEY_LOCAL_MACHINE\\") + kSessionManager, kPendingValue, &type, &data))
    return {};
  return SplitPairs(data);
}

RestartReport StartWindowsAgain() {
  RestartReport report;
  // Nothing runs while the system starts: no program holds a file open any longer.
  ReleaseFilesInUse(&report);
  if (Current().platformId == plat::kPlatformNt)
    CarryPendingRenames(&report);
  else
    CarryWininit(&report);
  std::vector<std::string> runOnceKeys = {
      "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
      "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"};
  if (RegistryHas32BitView())
    runOnceKeys.insert(runOnceKeys.begin() + 1,
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
  std::vector<std::string> commands;
  for (const std::string& key : runOnceKeys) TakeRunOnce(key, &report, &commands);
  RecordEvent("windows_started", {{"operations", report.operations},
                                  {"run_once", report.runOnce},
                                  {"released_in_use", report.releasedInUse}});
  // The values are off their keys before any command starts: a command that registers a new
  // one leaves it for the start after this one.
  for (const std::string& command : commands) report.runOnceOutcomes.push_back(StartRunOnceCommand(command));
  return report;
}

}  // namespace sim
