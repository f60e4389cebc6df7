// What a run changed on a simulated machine: files written and removed, registry values set and
// removed, fonts added to and removed from the system, and what waits for the next start of Windows.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct MachineSnapshot {
  struct FileState {
    uint64_t size;
    int64_t modified;  // nanoseconds
    std::string link;  // of a shell link (.lnk): its target and arguments as one line
  };
  std::map<std::string, FileState> files;       // by Windows path
  std::map<std::string, std::string> registry;  // "KEY\name" -> the value as registry.reg writes it
  std::vector<std::string> fonts;               // the system's font table (AddFontResourceA)
};

// The current machine as it is now.
MachineSnapshot TakeSnapshot();
// Prints the differences, indented, for the run command's summary.
void PrintChanges(const MachineSnapshot& before, const MachineSnapshot& after);
