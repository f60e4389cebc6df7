// vizodiz: build, inspect and extract setup packages, and run installers on a simulated Windows
// machine. `vizodiz help` lists the commands with their options (help.cpp).
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "own_programs.h"

int main(int argc, char** argv) {
  std::string command = argc < 2 ? "" : argv[1];
  std::vector<std::string> args(argv + (argc < 2 ? argc : 2), argv + argc);
  using Command = int (*)(const std::vector<std::string>&);
  const std::pair<const char*, Command> commands[] = {
      {"build", BuildCommand},     {"info", InfoCommand},       {"extract", ExtractCommand}, {"run", RunCommand},
      {"machine", MachineCommand}, {"restart", RestartCommand}, {"help", HelpCommand},
  };
  if (command == "--help" || command == "-h") return HelpCommand({});
  // Setup programs that an installer starts on a simulated machine run for real, with this tool.
  UseOwnProgramRunner(RunningExecutable());
  for (const auto& [name, run] : commands) {
    if (command != name) continue;
    try {
      if (AsksForHelp(args)) return HelpCommand({command});
      return run(args);
    } catch (const UsageError& e) {
      fprintf(stderr, "vizodiz %s: %s\n%s\n(vizodiz help %s lists the options)\n", name, e.what(),
              UsageOf(name).c_str(), name);
      return 2;
    } catch (const std::exception& e) {
      fprintf(stderr, "vizodiz %s: %s\n", name, e.what());
      return 2;
    }
  }
  fprintf(stderr, "vizodiz: %s\n%s(vizodiz help lists the commands and their options)\n",
          command.empty() ? "no command given" : ("unknown command '" + command + "'").c_str(), AllUsages().c_str());
  return 2;
}
