/*
 * Sets up simulated machines for the tool's commands and runs the installer's own loader.
 * LoadPackageFile opens a machine made of host folders (the package's folder as P:, an optional
 * output folder as O:). It then resets the installer state, points the program path at the
 * package, copies the screen size and loads the package. PlaceProgramOnMachine and
 * OpenOrCreateMachine instead work with a machine kept in a folder. They copy a program onto that
 * machine and create the machine on first use.
 */
#include "package_session.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "common/run_state.h"
#include "package/loader.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "startup/installer_session.h"

namespace fs = std::filesystem;

bool LoadPackageFile(const std::string& file, const std::string& outputFolder, std::string* error) {
  std::error_code ec;
  // The package's own folder is its drive: a package file that is a symbolic link is read where
  // it leads, since the machine follows no link below a drive's folder.
  fs::path path = fs::weakly_canonical(fs::absolute(file, ec), ec);
  if (!fs::is_regular_file(path, ec)) {
    *error = "no file " + file;
    return false;
  }
  // With the package's parent folder as P:, the package's Windows path is always "P:\" followed by
  // its file name.
  std::vector<std::pair<char, std::string>> drives = {{'P', path.parent_path().string()}};
  if (!outputFolder.empty()) drives.push_back({'O', fs::absolute(outputFolder, ec).string()});
  sim::OpenHostFoldersMachine(drives);
  ResetInstallerState();
  std::string windowsPath = "P:\\" + path.filename().string();
  sim::Current().programPath = windowsPath;
  // At most size minus one bytes are copied, so a longer path is cut short.
  strncpy(g_text.setupProgramPath, windowsPath.c_str(), sizeof g_text.setupProgramPath - 1);
  g_startup.screenWidth = sim::Current().screenWidth;
  g_startup.screenHeight = sim::Current().screenHeight;
  LoadError result = LoadInstallerPackage();
  if (result == kLoadOk) return true;
  *error = LoadErrorText(result);
  return false;
}

std::string LoadErrorText(LoadError error) {
  switch (error) {
    case kLoadOk: return "loaded";
    case kLoadReadFailed: return "damaged or cut short: a record cannot be read (error 1)";
    case kLoadCannotOpen: return "the file cannot be opened (error 2)";
    case kLoadNoPackage: return "not a setup package: no package signature (error 3)";
    case kLoadIncomplete: return "incomplete: the file data is shorter than the package says (error 4)";
    case kLoadNoMemory: return "a record is too large for the memory (error 5)";
    case kLoadFolderNoMemory: return "no memory for a language's folder (error 12)";
    case kLoadBadData: return "damaged: a record's content or compression is not sound (error 31)";
  }
  // A value outside the listed cases prints as "error" followed by its number.
  return "error " + std::to_string(static_cast<int>(error));
}

// A machine that is not NT gets C:\WINDOWS\Desktop. NT before version 5 uses the Profiles desktop,
// and version 5 uses Documents and Settings. Anything later gets the user's Downloads, e.g. user
// "ann" gives C:\Users\ann\Downloads.
static std::string DefaultProgramFolder() {
  const sim::Machine& m = sim::Current();
  if (m.platformId != plat::kPlatformNt) return "C:\\WINDOWS\\Desktop";
  if (m.major < 5) return "C:\\WINNT\\Profiles\\" + m.user + "\\Desktop";
  if (m.major == 5) return "C:\\Documents and Settings\\" + m.user + "\\Desktop";
  return "C:\\Users\\" + m.user + "\\Downloads";
}

// A file already on one of the machine's drives, with no target given, keeps its Windows path and
// is not copied. Given a target, the file is copied even if it already lies on the machine.
std::string PlaceProgramOnMachine(const std::string& file, std::string at) {
  std::string onMachine = sim::WindowsPathOfHostFile(file);
  if (!onMachine.empty() && at.empty()) return onMachine;
  if (at.empty()) at = DefaultProgramFolder() + "\\" + fs::path(file).filename().string();
  // The parent folders are created from everything before the last backslash; a target without a
  // backslash throws.
  size_t cut = at.find_last_of('\\');
  if (cut == std::string::npos || sim::CreateFolders(at.substr(0, cut)) != 0)
    throw std::runtime_error("cannot place the program at " + at);
  sim::HostPath target;
  // A nonzero result from ResolvePath means the target cannot be mapped to a host path.
  if (sim::ResolvePath(at, &target)) throw std::runtime_error("cannot place the program at " + at);
  fs::copy_file(file, target.host, fs::copy_options::overwrite_existing);
  return target.windows;
}

void OpenOrCreateMachine(const std::string& folder) {
  std::string error;
  // The presence of machine.json decides whether the folder is treated as an existing machine.
  if (!fs::exists(fs::path(folder) / "machine.json")) {
    if (!sim::CreateMachine(folder, "10", &error)) throw std::runtime_error(error);
    printf("created a Windows 10 machine in %s\n", folder.c_str());
  }
  if (!sim::OpenMachine(folder, &error)) throw std::runtime_error(error);
}
