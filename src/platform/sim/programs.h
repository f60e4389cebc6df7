// The programs the installer starts on the simulated machine (docs/machine.md, "Programs"):
// which file a command line names, and what that program does on the machine.
#pragma once
#include <stdint.h>

#include <functional>
#include <string>

namespace sim {

// A program being started: its command line as passed, the current folder at that moment, the
// program's file (a full Windows path) and the rest of the command line.
struct StartedProgram {
  std::string commandLine;
  std::string folder;
  std::string path;
  std::string arguments;
};

// What a started program does: it runs for runsMs of the machine's clock, then `end` does its
// work on the machine and gives its exit code.
struct ProgramBehaviour {
  uint32_t runsMs = 0;
  std::function<uint32_t()> end;
};

// The one place that decides what a started program does: a program machine.json describes
// runs as described; the system programs regedit, regsvr32 and regtlib do their work on the
// machine; a setup program of our own runs for real (own_programs.h); every other program
// (msiexec and rundll32 among them) ends at once with exit code 0.
ProgramBehaviour BehaviourOf(const StartedProgram& program);

// Finds the program a command line starts, as CreateProcessA does without an application name:
// the first token in double quotes, or else the shortest run of blank-separated words that
// names an existing file; ".exe" is added to a name without an extension. A name without a
// folder is looked for in the installer's folder, the current folder, the system folder and the
// Windows folder, and the system programs (msiexec, regedit, regsvr32, regtlib, rundll32) are
// found in the system folder even when no file is there. 0 with *program's path and arguments
// filled, or the Windows error (kErrorFileNotFound, kErrorPathNotFound, ...).
uint32_t FindStartedProgram(const std::string& commandLine, StartedProgram* program);

// True when path is the named system program ("regedit") in the system or the Windows folder.
bool IsSystemProgram(const std::string& path, const char* name);

// The registry editor's import of a registration file ("regedit /s FILE"): a missing file
// imports nothing and succeeds. False (nothing imported) for a file it cannot read, with the
// reason. The keys are written as named, in the 64-bit view, as the system's own editor does.
bool ImportRegistryFile(const std::string& windowsPath, std::string* error);

// The files programs and system calls work on, by Windows paths (relative ones from the current
// folder): the full path of an existing file (false when there is none, or it is a folder),
// and whether the file starts like a library or program ("MZ") or like a type library ("MSFT",
// "SLTG", or a library holding one).
bool FindMachineFile(const std::string& path, std::string* windowsPath);
bool IsLibraryFile(const std::string& windowsPath);
bool IsTypeLibraryFile(const std::string& windowsPath);
// The first count bytes of a file on the machine (fewer when it is shorter; empty when it cannot
// be read).
std::string MachineFileStart(const std::string& windowsPath, size_t count);

// Lets every program the installer started and did not see end run to its end, and records
// those it did not let go of: the end of the installer's process.
void EndStartedPrograms();

}  // namespace sim
