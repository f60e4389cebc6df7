/*
 * Handles "machine new FOLDER [--windows PRESET]". Windows 10 is the default preset. Usage
 * mistakes throw UsageError, and a failed creation prints the reason on stderr and returns 1.
 */
#include <cstdio>

#include "commands.h"
#include "platform/sim/machine.h"

int MachineCommand(const std::vector<std::string>& args) {
  if (args.empty() || args[0] != "new") throw UsageError(args.empty() ? "no subcommand given" : "unknown subcommand '" + args[0] + "'");
  std::string folder, preset = "10";
  // "--windows" takes the following word as its value; the first other word is the folder, and a
  // second one is rejected.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--windows") {
      if (i + 1 >= args.size()) throw UsageError("--windows needs a value");
      preset = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError("unknown option '" + args[i] + "'");
    } else if (folder.empty()) {
      folder = args[i];
    } else {
      throw UsageError("unexpected '" + args[i] + "'");
    }
  }
  if (folder.empty()) throw UsageError("no folder given");
  std::string error;
  if (!sim::CreateMachine(folder, preset, &error)) {
    fprintf(stderr, "vizodiz machine: %s\n", error.c_str());
    return 1;
  }
  printf("created a Windows %s machine in %s\n", preset.c_str(), folder.c_str());
  return 0;
}
