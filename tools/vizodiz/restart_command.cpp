// vizodiz restart --machine DIR: the next start of Windows on a simulated machine.
#include <cstdio>

#include "commands.h"
#include "platform/sim/machine.h"
#include "platform/sim/restart.h"

// Only --machine DIR is accepted. Any other word, or --machine given as the last word, throws
// UsageError, and a repeated --machine keeps the last value.
int RestartCommand(const std::vector<std::string>& args) {
  std::string machine;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--machine") {
      if (i + 1 >= args.size()) throw UsageError("--machine needs a value");
      machine = args[++i];
    } else {
      throw UsageError("unexpected '" + args[i] + "'");
    }
  }
  if (machine.empty()) throw UsageError("no machine given (--machine DIR)");
  std::string error;
  // A machine that cannot be opened ends the command with code 1 and the error on stderr, before
  // anything is restarted.
  if (!sim::OpenMachine(machine, &error)) {
    fprintf(stderr, "vizodiz restart: %s\n", error.c_str());
    return 1;
  }
  // Counting the events before the restart lets the loop below print only the events the restart
  // recorded.
  size_t eventsBefore = sim::ReadEvents().size();
  sim::RestartReport report = sim::StartWindowsAgain();
  printf("Windows started again on %s\n", machine.c_str());
  for (const std::string& file : report.releasedInUse) printf("  no longer in use: %s\n", file.c_str());
  if (report.operations.empty()) printf("  no file operations were waiting\n");
  for (const std::string& line : report.operations) printf("  %s\n", line.c_str());
  if (report.runOnce.empty()) printf("  no run-once commands\n");
  // runOnceOutcomes is read at the same index as runOnce, so this relies on one outcome per
  // run-once command.
  for (size_t i = 0; i < report.runOnce.size(); ++i)
    printf("  started (run once): %s: %s\n", report.runOnce[i].c_str(), report.runOnceOutcomes[i].c_str());
  // What the started programs did that leaves no file (a setup program of ours runs for real).
  std::vector<nlohmann::ordered_json> events = sim::ReadEvents();
  for (size_t e = eventsBefore; e < events.size(); ++e) {
    // Skipped because the first printf already reports that Windows started.
    if (events[e].value("event", "") == "windows_started") continue;
    printf("    %s\n", events[e].dump().c_str());
  }
  return 0;
}
