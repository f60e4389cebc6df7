/*
 * Builds each TestMachine in its own mkdtemp folder. CreateMachine writes the preset there, an
 * optional edit rewrites machine.json, and only then OpenMachine opens the machine that
 * sim::Current(), WriteFile and ReadFile use. ResetInstallerState then clears what an earlier
 * test's run left behind. WriteFile places a file directly under its drive's host folder, while
 * ReadFile looks it up through sim::ResolvePath. The destructor removes the whole folder and
 * ignores errors.
 */
#include "scenario/sim_machine.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/sim/paths.h"
#include "startup/installer_session.h"

namespace fs = std::filesystem;

TestMachine::TestMachine(const std::string& preset, void (*edit)(nlohmann::json&)) {
  std::string pattern = (fs::temp_directory_path() / "vizodiz-machine-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  folder_ = pattern;
  std::string error;
  if (!sim::CreateMachine(folder_, preset, &error)) throw std::runtime_error(error);
  if (edit) {
    nlohmann::json j;
    std::ifstream(fs::path(folder_) / "machine.json") >> j;
    edit(j);
    // Drives that the edit adds, such as a "drives/d" folder, get their host folders here, before
    // OpenMachine reads the file.
    for (const auto& d : j["drives"]) fs::create_directories(fs::path(folder_) / d.value("folder", ""));
    std::ofstream(fs::path(folder_) / "machine.json") << j.dump(2);
  }
  if (!sim::OpenMachine(folder_, &error)) throw std::runtime_error(error);
  ResetInstallerState();  // a fresh machine, a fresh run of the installer
}

TestMachine::~TestMachine() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
}

void TestMachine::WriteFile(const std::string& windowsPath, const std::string& content) {
  sim::WindowsPath w;
  // A nonzero result from ParseWindowsPath counts as a parse failure.
  if (sim::ParseWindowsPath(windowsPath, &w)) throw std::runtime_error("bad path " + windowsPath);
  fs::path host;
  for (const sim::Drive& d : sim::Current().drives)
    if (d.letter == w.drive) host = d.folder;
  // Names are appended exactly as written, with no case-insensitive match against names that
  // already exist.
  for (const std::string& n : w.names) host /= n;
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << content;
}

std::string TestMachine::ReadFile(const std::string& windowsPath) {
  sim::HostPath p;
  // Both a nonzero ResolvePath result and a path that resolves but does not exist throw.
  if (sim::ResolvePath(windowsPath, &p) || !p.exists) throw std::runtime_error("no file " + windowsPath);
  std::ifstream in(p.host, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<nlohmann::ordered_json> TestMachine::Events() { return sim::ReadEvents(); }
