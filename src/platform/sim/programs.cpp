// What the programs the installer starts do on the simulated machine: the described ones of
// machine.json, the system programs that register things, and everything else.
#include "platform/sim/programs.h"

#include <string.h>

#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/sim/code_page.h"
#include "platform/sim/machine.h"
#include "platform/sim/own_programs.h"
#include "platform/sim/paths.h"
#include "platform/sim/registry_state.h"

namespace sim {

namespace {

const char* const kSystemPrograms[] = {"msiexec", "regedit", "regsvr32", "regtlib", "rundll32"};

// The last error of the installer's own calls stays as it was while the machine reads and
// writes files for a program.
class KeepLastError {
 public:
  KeepLastError() : saved_(plat::LastError()) {}
  ~KeepLastError() { plat::SetLastError(saved_); }

 private:
  uint32_t saved_;
};

std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool HasExtension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot != std::string::npos && name.find_first_of("\\/", dot) == std::string::npos;
}

// The full path of a name from the current folder; empty when it cannot be one.
std::string FullPath(const std::string& name) {
  char full[plat::kMaxPath];
  uint32_t n = plat::FullPathName(name.c_str(), full, sizeof full);
  return n == 0 || n >= sizeof full ? std::string() : std::string(full, n);
}

// 0 with the program's path, or the Windows error.
uint32_t LocateProgram(std::string name, std::string* path) {
  if (name.empty()) return plat::kErrorFileNotFound;
  if (!HasExtension(name)) name += ".exe";
  if (name.find_first_of("\\/:") != std::string::npos) {
    std::string full = FullPath(name);
    if (full.empty()) return plat::kErrorPathNotFound;
    HostPath host;
    uint32_t e = ResolvePath(full, &host);
    if (e == 0 && host.exists && host.isDirectory) return plat::kErrorAccessDenied;
    if (e == 0 && host.exists) {
      *path = host.windows;
      return 0;
    }
    for (const char* system : kSystemPrograms) {
      if (!IsSystemProgram(full, system)) continue;
      *path = e == 0 ? host.windows : full;
      return 0;
    }
    return e != 0 ? e : plat::kErrorFileNotFound;
  }
  const Machine& m = Current();
  std::vector<std::string> folders;
  size_t slash = m.programPath.rfind('\\');
  if (slash != std::string::npos) folders.push_back(m.programPath.substr(0, slash));
  char current[plat::kMaxPath];
  uint32_t n = plat::CurrentFolder(current, sizeof current);
  if (n > 0 && n < sizeof current) folders.push_back(current);
  folders.push_back(m.folders.system);
  folders.push_back(m.folders.windows);
  for (const std::string& folder : folders) {
    HostPath host;
    if (ResolvePath(InFolder(folder, name), &host) == 0 && host.exists && !host.isDirectory) {
      *path = host.windows;
      return 0;
    }
  }
  for (const char* system : kSystemPrograms) {
    if (!SameName(name, std::string(system) + ".exe")) continue;
    *path = InFolder(m.folders.system, std::string(system) + ".exe");
    return 0;
  }
  return plat::kErrorFileNotFound;
}

// The arguments of a command line, split at blanks; double quotes group and are removed.
std::vector<std::string> Arguments(const std::string& text) {
  std::vector<std::string> out;
  size_t i = 0;
  while (true) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) return out;
    std::string argument;
    bool quoted = false;
    for (; i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t')); ++i) {
      if (text[i] == '"') quoted = !quoted;
      else argument += text[i];
    }
    out.push_back(argument);
  }
}

bool IsOption(const std::string& argument) { return !argument.empty() && (argument[0] == '/' || argument[0] == '-'); }

bool OptionIs(const std::string& argument, const char* letter) {
  return IsOption(argument) && SameName(argument.substr(1), letter);
}

bool WriteMachineFile(const std::string& path, const std::string& text) {
  size_t slash = path.rfind('\\');
  if (slash != std::string::npos && slash > 2) CreateFolders(path.substr(0, slash));
  plat::FileHandle file = plat::FileOpen(path.c_str(), plat::kGenericWrite, 0, plat::kCreateAlwaysDisposition);
  if (file == plat::InvalidFile()) return false;
  uint32_t done = 0;
  bool written = plat::FileWrite(file, text.data(), static_cast<uint32_t>(text.size()), &done);
  return plat::FileClose(file) && written;
}

// "regsvr32 [/u] [/s] [/n] [/i[:cmd]] PATH": 0 when the server was registered, 1 without a
// path, 3 when the file is no library that can be loaded (regsvr32's own codes).
uint32_t RunRegsvr32(const std::vector<std::string>& arguments) {
  bool unregister = false;
  std::string path;
  for (const std::string& argument : arguments) {
    if (OptionIs(argument, "u")) unregister = true;
    else if (!IsOption(argument) && path.empty()) path = argument;
  }
  if (path.empty()) return 1;
  std::string file;
  if (!FindMachineFile(path, &file) || !IsLibraryFile(file)) return 3;
  RecordEvent("server_registered", {{"path", file}, {"register", !unregister}, {"in_process", false}});
  return 0;
}

// "regtlib [-q] [-u] PATH": 0 when the type library was registered, 1 otherwise.
uint32_t RunRegtlib(const std::vector<std::string>& arguments) {
  bool unregister = false;
  std::string path;
  for (const std::string& argument : arguments) {
    if (OptionIs(argument, "u")) unregister = true;
    else if (!IsOption(argument) && path.empty()) path = argument;
  }
  std::string file;
  if (path.empty() || !FindMachineFile(path, &file) || !IsTypeLibraryFile(file)) return 1;
  RecordEvent("type_library_registered", {{"path", file}, {"register", !unregister}, {"in_process", false}});
  return 0;
}

// "regedit [/s] FILE": imports the file; a missing one imports nothing. Exports (/e, /a) are not
// simulated and write nothing.
uint32_t RunRegedit(const std::vector<std::string>& arguments) {
  std::string path;
  for (const std::string& argument : arguments) {
    if (OptionIs(argument, "e") || OptionIs(argument, "a")) return 0;
    if (!IsOption(argument) && path.empty()) path = argument;
  }
  if (path.empty()) return 0;
  std::string file;
  if (!FindMachineFile(path, &file)) return 0;
  std::string error;
  if (!ImportRegistryFile(file, &error)) {
    RecordEvent("registry_imported", {{"path", file}, {"error", error}});
    return 1;
  }
  RecordEvent("registry_imported", {{"path", file}});
  return 0;
}

}  // namespace

bool IsSystemProgram(const std::string& path, const char* name) {
  const Folders& folders = Current().folders;
  std::string file = std::string(name) + ".exe";
  return SameName(path, InFolder(folders.system, file)) || SameName(path, InFolder(folders.windows, file));
}

uint32_t FindStartedProgram(const std::string& commandLine, StartedProgram* program) {
  size_t start = commandLine.find_first_not_of(" \t");
  if (start == std::string::npos) return plat::kErrorFileNotFound;
  auto rest = [&commandLine](size_t from) {
    size_t at = from == std::string::npos ? std::string::npos : commandLine.find_first_not_of(" \t", from);
    return at == std::string::npos ? std::string() : commandLine.substr(at);
  };
  if (commandLine[start] == '"') {
    size_t close = commandLine.find('"', start + 1);
    std::string name = commandLine.substr(start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    uint32_t e = LocateProgram(name, &program->path);
    if (e == 0) program->arguments = rest(close == std::string::npos ? close : close + 1);
    return e;
  }
  // Without quotes the words are taken one more at a time until they name a file.
  uint32_t firstError = 0;
  size_t end = start;
  while (true) {
    end = commandLine.find_first_of(" \t", end);
    std::string name = commandLine.substr(start, end == std::string::npos ? std::string::npos : end - start);
    uint32_t e = LocateProgram(name, &program->path);
    if (e == 0) {
      program->arguments = rest(end);
      return 0;
    }
    if (firstError == 0) firstError = e;
    if (end == std::string::npos) return firstError;
    end = commandLine.find_first_not_of(" \t", end);
    if (end == std::string::npos) return firstError;
  }
}

ProgramBehaviour BehaviourOf(const StartedProgram& program) {
  for (const DescribedProgram& described : Current().programs) {
    if (!SameName(described.path, program.path)) continue;
    return {described.runsMs, [described]() {
              KeepLastError keep;
              for (const ProgramWrite& write : described.writes) WriteMachineFile(write.path, write.text);
              return described.exitCode;
            }};
  }
  // The paths a system program is given are taken from the folder it was started in.
  std::vector<std::string> arguments = Arguments(program.arguments);
  for (std::string& argument : arguments)
    if (!IsOption(argument)) {
      std::string full = FullPath(argument);
      if (!full.empty()) argument = full;
    }
  if (IsSystemProgram(program.path, "regedit")) return {0, [arguments]() { return RunRegedit(arguments); }};
  if (IsSystemProgram(program.path, "regsvr32")) return {0, [arguments]() { return RunRegsvr32(arguments); }};
  if (IsSystemProgram(program.path, "regtlib")) return {0, [arguments]() { return RunRegtlib(arguments); }};
  // A program of our own (a setup program) runs for real, with the command line it was given.
  bool own;
  {
    KeepLastError keep;
    own = IsOwnProgram(program.path);
  }
  if (own)
    return {0, [program]() {
              KeepLastError keep;
              return RunOwnProgram(program.path, program.arguments);
            }};
  return {0, []() { return 0u; }};
}

bool FindMachineFile(const std::string& path, std::string* windowsPath) {
  KeepLastError keep;
  std::string full = FullPath(path);
  HostPath host;
  if (full.empty() || ResolvePath(full, &host) != 0 || !host.exists || host.isDirectory) return false;
  *windowsPath = host.windows;
  return true;
}

std::string MachineFileStart(const std::string& windowsPath, size_t count) {
  KeepLastError keep;
  plat::FileHandle file =
      plat::FileOpen(windowsPath.c_str(), plat::kGenericRead, plat::kShareRead | plat::kShareWrite, plat::kOpenExistingDisposition);
  if (file == plat::InvalidFile()) return std::string();
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < count) {
    uint32_t want = static_cast<uint32_t>(std::min(count - bytes.size(), sizeof buffer));
    uint32_t done = 0;
    if (!plat::FileRead(file, buffer, want, &done) || done == 0) break;
    bytes.append(buffer, done);
  }
  plat::FileClose(file);
  return bytes;
}

bool IsLibraryFile(const std::string& windowsPath) { return MachineFileStart(windowsPath, 2) == "MZ"; }

bool IsTypeLibraryFile(const std::string& windowsPath) {
  std::string start = MachineFileStart(windowsPath, 4);
  return start == "MSFT" || start == "SLTG" || start.compare(0, 2, "MZ") == 0;
}

bool ImportRegistryFile(const std::string& windowsPath, std::string* error) {
  std::string file;
  if (!FindMachineFile(windowsPath, &file)) return true;
  // A registration file is at most a few megabytes; a larger one is not read.
  constexpr size_t kLargestFile = 64u << 20;
  std::string text = MachineFileStart(file, kLargestFile + 1);
  if (text.size() > kLargestFile) {
    *error = "the file is larger than 64 MB";
    return false;
  }
  if (text.compare(0, 2, "\xFF\xFE") == 0) text = AnsiFromUtf16Le(text.substr(2));
  else if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // Checked whole on a tree of its own first, so that a file with a fault imports nothing.
  RegistryTree check;
  if (!ImportRegistryText(text, &check, error)) return false;
  ImportRegistryText(text, &LoadedRegistry(), error);
  if (!SaveRegistry()) {
    *error = "the registry could not be written";
    return false;
  }
  return true;
}

}  // namespace sim
