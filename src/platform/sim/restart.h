// The next start of Windows on the simulated machine: the file operations that programs left
// for it (MoveFileEx's pending renames on the NT family, WININIT.INI's "Rename" section on the
// 9x family) are carried out and cleared, and the run-once commands are taken off their keys and
// started.
#pragma once
#include <string>
#include <vector>

namespace sim {

struct RestartReport {
  // One line per file operation, in the order Windows carried them out, with its outcome.
  std::vector<std::string> operations;
  // The run-once commands Windows starts now (their values are removed first), as "NAME=COMMAND".
  std::vector<std::string> runOnce;
  // What became of each of them, in the same order: "exit code N" or "not started (error N)".
  // Windows starts each command and waits for its end; a setup program of ours runs for real
  // (own_programs.h).
  std::vector<std::string> runOnceOutcomes;
  // Files that were held open by other programs: after the restart none is.
  std::vector<std::string> releasedInUse;
};

// The pending renames of the NT family as the registry holds them: pairs of source and
// destination ("" = delete), as Windows writes them.
std::vector<std::pair<std::string, std::string>> PendingRenames();

// Starts the current machine's Windows again. Also recorded as a "windows_started" event.
RestartReport StartWindowsAgain();

}  // namespace sim
