// The machine's seam for programs of the installer's own kind: a program the installer starts
// that is itself one of ours (a setup program carrying a package) runs for real rather than
// being only recorded. The machine cannot tell such a program by itself; the host that knows
// them (the vizodiz tool, a test) sets how they are told and run.
#pragma once
#include <stdint.h>

#include <string>

namespace sim {

struct OwnPrograms {
  // Whether program (a Windows path on the current machine) is one of ours that can be run.
  bool (*recognise)(const std::string& program);
  // Runs it with the arguments text (the command line after the program's name, as its WinMain
  // receives it); false when it could not be run, else true with its exit code.
  bool (*run)(const std::string& program, const std::string& arguments, uint32_t* exitCode);
};

// Sets them; {} takes them away (then no program runs as one of ours).
void SetOwnPrograms(OwnPrograms programs);

// What the process model asks of a program it starts.
bool IsOwnProgram(const std::string& program);
// Runs one of ours to its end: its exit code, or kOwnProgramNotRun when it could not be run.
constexpr uint32_t kOwnProgramNotRun = 0xFFFFFFFFu;
uint32_t RunOwnProgram(const std::string& program, const std::string& arguments);

}  // namespace sim
