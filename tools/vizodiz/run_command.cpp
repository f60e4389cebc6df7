#include <cstdio>
#include <filesystem>
#include <fstream>

#include "commands.h"
#include "package_session.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/types.h"
#include "startup/win_main.h"

namespace fs = std::filesystem;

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
  OpenOrCreateMachine(machine);
  if (!user.empty() && !sim::LoadUserScript(user, &error)) throw std::runtime_error(error);
  sim::Machine& m = sim::Current();
  m.programPath = PlaceProgramOnMachine(file, at);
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
