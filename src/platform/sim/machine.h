// The simulated Windows machine: a folder with machine.json, the drives' files, and
// events.jsonl for what leaves no file. The host build's platform layer works on the
// machine opened here.
#pragma once
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/sim/folders.h"
#include "platform/types.h"

namespace sim {

struct Drive {
  char letter;          // upper case
  uint32_t type;        // plat::kDrive*
  std::string folder;   // host folder holding the drive's files
  uint64_t capacity;    // bytes
  int64_t freeBytes;    // what the drive reports free; -1: capacity less the files on it
  // Bytes that can still be written to the drive during the run before a write fails with
  // ERROR_DISK_FULL; -1: no limit. Writes use it up; deleting files gives nothing back.
  int64_t fillsAfter = -1;
};

// A file the machine cannot read (a bad sector, a medium taken out, a file another program
// holds exclusively): after `opens` successful opens, opening it fails with `error`; or, with
// `from`, it opens but a read that reaches that byte fails with `error`.
struct UnreadableFile {
  std::string path;     // Windows path
  uint32_t opens = 0;   // opens that still succeed
  int64_t from = -1;    // the first unreadable byte; -1: the file cannot be opened
  uint32_t error = 0;   // the Windows error of the failure
};

// A program machine.json describes (docs/machine.md, "programs"): started, it runs for runsMs of
// the machine's clock, then writes its files and ends with exitCode.
struct ProgramWrite {
  std::string path;  // Windows path
  std::string text;
};
struct DescribedProgram {
  std::string path;  // Windows path of the program's file
  uint32_t exitCode = 0;
  uint32_t runsMs = 0;
  std::vector<ProgramWrite> writes;
};

// Another program's window that answers the installer's path-hash query.
struct RunningWindow {
  std::string className;
  std::string title;
  uint32_t answer;
  bool iconic;
  std::string popupTitle;  // its last active popup, empty when none
};

struct Machine {
  uint64_t id = 0;  // a different number for every machine opened in this process
  std::string folder;
  uint32_t platformId;
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  std::string servicePack;
  bool versionQueryFails;
  int bits;
  int screenWidth;
  int screenHeight;
  std::string user;
  std::string currentFolder;
  std::vector<Drive> drives;
  std::vector<RunningWindow> windows;
  std::vector<std::string> missingLibraries;
  // System functions the machine's Windows lacks, e.g. "GetDiskFreeSpaceExA" on the first 95.
  std::vector<std::string> missingFunctions;
  Folders folders;
  // Files that other programs hold open: they cannot be written or deleted.
  std::vector<std::string> inUse;
  std::vector<UnreadableFile> unreadable;
  plat::LocalTime localTime;

  // Programs machine.json describes, and the font files added to the system's font table
  // (AddFontResourceA), as Windows paths; the table is kept in machine.json.
  std::vector<DescribedProgram> programs;
  std::vector<std::string> fonts;
  // The machine's clock in milliseconds since Windows started (GetTickCount gives its low 32
  // bits), and the error mode (SetErrorMode).
  uint64_t clockMs = 600000;
  uint32_t errorMode = 0;

  // The running installer's own file, as a Windows path.
  std::string programPath;

  // The simulated user's actions still to come (see LoadUserScript).
  std::vector<std::string> userActions;
  size_t nextUserAction = 0;
  // How often the installer looked into its message queue (PeekMessage).
  uint64_t messagePumps = 0;
  // The events of a machine without a folder.
  std::vector<nlohmann::ordered_json> memoryEvents;
};

// Machine presets by Windows version name: 95 98 me nt4 2000 xp vista 7 10.
const std::vector<std::string>& PresetNames();
// The machine.json of a fresh machine of that preset; empty when the name is unknown.
nlohmann::json PresetMachineJson(const std::string& preset);

// Creates a machine folder (machine.json, the drive folders); false with a reason when it fails.
bool CreateMachine(const std::string& folder, const std::string& preset, std::string* error);
// Opens an existing machine folder and makes it the current machine.
bool OpenMachine(const std::string& folder, std::string* error);
// Makes a machine without a folder the current one: a Windows 10 machine whose drives are the
// given host folders (letter, folder). Its events are kept in memory (MemoryEvents).
void OpenHostFoldersMachine(const std::vector<std::pair<char, std::string>>& drives);
std::vector<nlohmann::ordered_json>& MemoryEvents();
// The current machine. Opening another replaces it.
Machine& Current();
bool HasMachine();

// The simulated user: one action per line (docs/user-script.md: next, back, cancel, click ID,
// check ID, type ID TEXT, key enter, key escape, answer yes|no|ok|cancel; '#' starts a
// comment). False with the line's number and what was expected there for a line it cannot read.
bool LoadUserScript(const std::string& path, std::string* error);
void SetUserActions(const std::vector<std::string>& actions);

// Thrown from a message box when the default user gives up at a question that keeps coming back
// (window_manager.h, kDefaultUserPatience, SetGiveUpHook): the run ends there; what() says which
// question.
struct UserGaveUp : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The files the installer holds open (platform/files.h handles), on any machine.
size_t OpenFileCount();
// What the end of the installer's process gives back: every file it left open is closed and
// every MemAlloc block it did not free is freed. For a host that ends a run by unwinding it
// (UserGaveUp) and goes on to another run in the same process, after ResetInstallerState.
void EndProgram();

// Appends one line to events.jsonl; the event's name goes first.
void RecordEvent(const std::string& name, nlohmann::json details = nlohmann::json::object());
// Reads events.jsonl back (for tests and the transcript).
std::vector<nlohmann::ordered_json> ReadEvents();

}  // namespace sim
