#include <cstdio>
#include <filesystem>
#include <fstream>

#include "commands.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/types.h"
#include "startup/win_main.h"

namespace fs = std::filesystem;

std::string DefaultProgramFolder() {
  const sim::Machine& m = sim::Current();
  if (m.platformId != plat::kPlatformNt) return "C:\\WINDOWS\\Desktop";
  if (m.major < 5) return "C:\\WINNT\\Profiles\\" + m.user + "\\Desktop";
  if (m.major == 5) return "C:\\Documents and Settings\\" + m.user + "\\Desktop";
  return "C:\\Users\\" + m.user + "\\Downloads";
}

// Puts the program file on the machine (unless it already is on one of its drives) and
// returns its Windows path.
static std::string PlaceProgram(const std::string& file, std::string at) {
  std::string onMachine = sim::WindowsPathOfHostFile(file);
  if (!onMachine.empty() && at.empty()) return onMachine;
  if (at.empty()) at = DefaultProgramFolder() + "\\" + fs::path(file).filename().string();
  size_t cut = at.find_last_of('\\');
  if (cut == std::string::npos || sim::CreateFolders(at.substr(0, cut)) != 0)
    throw std::runtime_error("cannot place the program at " + at);
  sim::HostPath target;
  if (sim::ResolvePath(at, &target)) throw std::runtime_error("cannot place the program at " + at);
  fs::copy_file(file, target.host, fs::copy_options::overwrite_existing);
  return target.windows;
}

static std::string JoinArguments(const std::vector<std::string>& args, size_t from) {
  std::string line;
  for (size_t i = from; i < args.size(); ++i) {
    if (!line.empty()) line += ' ';
    bool quote = args[i].find(' ') != std::string::npos;
    line += quote ? "\"" + args[i] + "\"" : args[i];
  }
  return line;
}

int RunCommand(const std::vector<std::string>& args) {
  std::string file, machine, at, user;
  size_t i = 0;
  for (; i < args.size(); ++i) {
    if (args[i] == "--") {
      ++i;
      break;
    }
    if (args[i] == "--machine" && i + 1 < args.size()) machine = args[++i];
    else if (args[i] == "--at" && i + 1 < args.size()) at = args[++i];
    else if (args[i] == "--user" && i + 1 < args.size()) user = args[++i];
    else if (file.empty() && args[i].rfind("--", 0) != 0) file = args[i];
    else throw std::runtime_error("unexpected '" + args[i] + "'");
  }
  if (file.empty() || machine.empty()) throw std::runtime_error("usage: vizodiz run FILE --machine DIR [--at WINDOWS_PATH] [--user SCRIPT] [-- ARGS...]");
  if (!fs::is_regular_file(file)) throw std::runtime_error("no file " + file);

  std::string error;
  if (!fs::exists(fs::path(machine) / "machine.json")) {
    if (!sim::CreateMachine(machine, "10", &error)) throw std::runtime_error(error);
    printf("created a Windows 10 machine in %s\n", machine.c_str());
  }
  if (!sim::OpenMachine(machine, &error)) throw std::runtime_error(error);
  if (!user.empty() && !sim::LoadUserScript(user, &error)) throw std::runtime_error(error);
  sim::Machine& m = sim::Current();
  m.programPath = PlaceProgram(file, at);
  std::string commandLine = JoinArguments(args, i);
  size_t eventsBefore = sim::ReadEvents().size();

  printf("running %s%s%s on Windows %u.%u (%s)\n", m.programPath.c_str(), commandLine.empty() ? "" : " ",
         commandLine.c_str(), m.major, m.minor, machine.c_str());
  int code = WinMain(nullptr, nullptr, commandLine.data(), plat::kSwShowNormal);
  std::vector<nlohmann::ordered_json> events = sim::ReadEvents();
  for (size_t e = eventsBefore; e < events.size(); ++e) printf("  %s\n", events[e].dump().c_str());
  printf("exit code: %d\n", code);
  fflush(stdout);
  return code & 0xFF;
}
