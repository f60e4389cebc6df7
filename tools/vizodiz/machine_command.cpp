#include <cstdio>

#include "commands.h"
#include "platform/sim/machine.h"

int MachineCommand(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[0] != "new") {
    fprintf(stderr, "usage: vizodiz machine new DIR [--windows VERSION]\n");
    return 2;
  }
  std::string preset = "10";
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--windows" && i + 1 < args.size()) {
      preset = args[++i];
    } else {
      fprintf(stderr, "vizodiz machine: unexpected '%s'\n", args[i].c_str());
      return 2;
    }
  }
  std::string error;
  if (!sim::CreateMachine(args[1], preset, &error)) {
    fprintf(stderr, "vizodiz machine: %s\n", error.c_str());
    return 1;
  }
  printf("created a Windows %s machine in %s\n", preset.c_str(), args[1].c_str());
  return 0;
}
