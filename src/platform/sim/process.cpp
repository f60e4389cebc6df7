// Processes, the clock, documents, fonts and COM servers on the simulated machine
// (docs/machine.md, "Programs"). A started program runs on the machine's clock, which moves
// only when the installer sleeps or looks at it; what the program does is decided in
// programs.cpp (BehaviourOf).
#include <string.h>

#include <deque>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/programs.h"
#include "platform/sim/registry.h"
#include "platform/sim/registry_tree.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

struct Process {
  StartedProgram program;
  ProgramBehaviour behaviour;
  uint64_t endsAt = 0;  // on the machine's clock
  bool ended = false;
  uint32_t exitCode = 0;
  bool handleOpen = false;
  bool waited = false;    // the installer read its exit code after it ended
  bool recorded = false;  // its program_started event is written
};

// The processes of the current machine (a deque: a program's end may start another).
struct ProcessTable {
  uint64_t machineId = 0;
  std::deque<Process> processes;
};
ProcessTable g_table;

std::deque<Process>& Processes() {
  if (g_table.machineId != Current().id) {
    g_table = ProcessTable();
    g_table.machineId = Current().id;
  }
  return g_table.processes;
}

void Finish(Process& p) {
  if (p.ended) return;
  p.ended = true;
  std::function<uint32_t()> end = std::move(p.behaviour.end);
  p.exitCode = end ? end() : 0;
}

// The process that ends first among those not ended (the earlier started on a tie); null when
// none is left, or, with dueOnly, none is due by the clock.
Process* NextToEnd(bool dueOnly) {
  Process* next = nullptr;
  for (Process& p : Processes())
    if (!p.ended && (!dueOnly || p.endsAt <= Current().clockMs) && (!next || p.endsAt < next->endsAt)) next = &p;
  return next;
}

void FinishDue() {
  while (Process* p = NextToEnd(true)) Finish(*p);
}

void LetTimePass(uint64_t milliseconds) {
  Current().clockMs += milliseconds;
  FinishDue();
}

void Record(Process& p) {
  if (p.recorded) return;
  p.recorded = true;
  nlohmann::json details = {{"command_line", p.program.commandLine},
                            {"folder", p.program.folder},
                            {"program", p.program.path},
                            {"waited", p.waited}};
  if (p.ended) details["exit_code"] = p.exitCode;
  RecordEvent("program_started", details);
}

// Process handles: kFirstHandle + the index in the table.
constexpr uintptr_t kFirstHandle = 0x5000;

Process* ProcessOf(plat::ProcessHandle handle) {
  uintptr_t h = reinterpret_cast<uintptr_t>(handle);
  std::deque<Process>& processes = Processes();
  if (h < kFirstHandle || h - kFirstHandle >= processes.size()) return nullptr;
  Process& p = processes[h - kFirstHandle];
  return p.handleOpen ? &p : nullptr;
}

// CreateProcessA's limit for a command line.
constexpr size_t kLongestCommandLine = 32767;

// Starts the program of a command line: 0 with its index in the table, or the Windows error.
uint32_t Start(const char* commandLine, size_t* index) {
  if (!commandLine || strlen(commandLine) > kLongestCommandLine) return plat::kErrorInvalidParameter;
  StartedProgram program;
  program.commandLine = commandLine;
  char folder[plat::kMaxPath];
  uint32_t n = plat::CurrentFolder(folder, sizeof folder);
  program.folder = n > 0 && n < sizeof folder ? folder : "";
  if (uint32_t e = FindStartedProgram(program.commandLine, &program)) {
    RecordEvent("program_not_started", {{"command_line", program.commandLine}, {"folder", program.folder}, {"error", e}});
    return e;
  }
  Process p;
  p.behaviour = BehaviourOf(program);
  p.program = std::move(program);
  p.endsAt = Current().clockMs + p.behaviour.runsMs;
  std::deque<Process>& processes = Processes();
  processes.push_back(std::move(p));
  *index = processes.size() - 1;
  FinishDue();
  return 0;
}

// machine.json's font table, written through a new file so that a crash leaves the old one whole.
void SaveFonts() {
  const Machine& m = Current();
  if (m.folder.empty()) return;
  fs::path file = fs::path(m.folder) / "machine.json";
  std::ifstream in(file, std::ios::binary);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(in, nullptr, false);
  in.close();
  if (j.is_discarded() || !j.is_object()) return;
  j["fonts"] = m.fonts;
  fs::path temporary = fs::path(m.folder) / "machine.json.new";
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out << j.dump(2) << "\n";
  out.close();
  std::error_code ec;
  if (out) fs::rename(temporary, file, ec);
  if (!out || ec) fs::remove(temporary, ec);
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t n = strlen(prefix);
  return text.size() >= n && SameName(text.substr(0, n), prefix);
}

// The default value of a key of HKEY_CLASSES_ROOT as text; false when there is none. A
// REG_EXPAND_SZ text has the Windows and Program Files folders' variables expanded.
bool ClassesText(const std::string& key, std::string* text) {
  uint32_t type = 0;
  std::string data;
  if (!RegistryReadValue("HKEY_CLASSES_ROOT\\" + key, "", &type, &data)) return false;
  if (type != plat::kRegSz && type != plat::kRegExpandSz) return false;
  data = data.substr(0, data.find('\0'));
  if (data.empty()) return false;
  if (type == plat::kRegExpandSz) {
    const std::pair<const char*, std::string> variables[] = {{"%SystemRoot%", Current().folders.windows},
                                                             {"%windir%", Current().folders.windows},
                                                             {"%ProgramFiles%", "C:\\Program Files"}};
    for (const auto& [name, value] : variables)
      for (size_t at; (at = FoldedName(data).find(FoldedName(name))) != std::string::npos;)
        data.replace(at, strlen(name), value);
  }
  *text = data;
  return true;
}

// The shell's command for a file of a class: "%1" and "%L" become the file, "%*" the (absent)
// parameters; a command without a place for the file gets it at its end.
std::string CommandFor(const std::string& command, const std::string& file) {
  std::string out;
  bool placed = false;
  for (size_t i = 0; i < command.size(); ++i) {
    char next = i + 1 < command.size() ? command[i + 1] : '\0';
    if (command[i] == '%' && (next == '1' || next == 'L' || next == 'l')) {
      out += file;
      placed = true;
      ++i;
    } else if (command[i] == '%' && next == '*') {
      ++i;
    } else {
      out += command[i];
    }
  }
  return placed ? out : out + " " + file;
}

// The open command of a class ("txtfile", "http"); false when it has none.
bool OpenCommandOf(const std::string& className, std::string* command) {
  return ClassesText(className + "\\shell\\open\\command", command);
}

}  // namespace

void EndStartedPrograms() {
  if (!HasMachine()) return;
  while (Process* p = NextToEnd(false)) {
    if (p->endsAt > Current().clockMs) Current().clockMs = p->endsAt;
    Finish(*p);
  }
  for (Process& p : Processes()) {
    p.handleOpen = false;
    Record(p);
  }
  Processes().clear();
}

}  // namespace sim

namespace plat {

ProcessHandle StartProcess(const char* commandLine) {
  size_t index = 0;
  if (uint32_t e = sim::Start(commandLine, &index)) {
    SetLastError(e);
    return nullptr;
  }
  sim::Processes()[index].handleOpen = true;
  return reinterpret_cast<ProcessHandle>(sim::kFirstHandle + index);
}

bool ProcessExitCode(ProcessHandle process, uint32_t* code) {
  sim::Process* p = sim::ProcessOf(process);
  if (!p) {
    SetLastError(kErrorInvalidHandle);
    return false;
  }
  if (p->ended) {
    *code = p->exitCode;
    p->waited = true;
    return true;
  }
  *code = kStillActive;
  // A wait that never sleeps still sees the program end: each look lets a millisecond pass.
  sim::LetTimePass(1);
  return true;
}

bool ProcessRunning(ProcessHandle process) {
  sim::Process* p = sim::ProcessOf(process);
  if (!p) return false;
  if (p->ended) {
    p->waited = true;
    return false;
  }
  // A wait that never sleeps still sees the program end: each look lets a millisecond pass.
  sim::LetTimePass(1);
  return true;
}

void CloseProcess(ProcessHandle process) {
  sim::Process* p = sim::ProcessOf(process);
  if (!p) return;
  p->handleOpen = false;
  sim::Record(*p);
}

uint32_t RunCommandLine(const char* commandLine, int) {
  size_t index = 0;
  uint32_t e = sim::Start(commandLine, &index);
  // WinExec's answer for a failure is the error itself when it is one of its small codes.
  if (e != 0) return e <= 31 ? e : 0;
  sim::Record(sim::Processes()[index]);
  return 33;
}

uintptr_t ShellOpen(const char* file, const char* folder, int) {
  constexpr uintptr_t kOpened = 42, kNoAssociation = 31, kFileNotFound = 2;
  if (!file || !file[0]) return kFileNotFound;
  std::string text = file;
  nlohmann::json details;
  std::string command;
  bool found = false;
  bool address = sim::StartsWithNoCase(text, "http://") || sim::StartsWithNoCase(text, "https://");
  if (address) {
    details["path"] = text;
    bool secure = sim::StartsWithNoCase(text, "https://");
    found = (secure && sim::OpenCommandOf("https", &command)) || sim::OpenCommandOf("http", &command);
  } else {
    bool relative = !(text.size() >= 2 && text[1] == ':') && text[0] != '\\' && text[0] != '/';
    std::string path = relative && folder && folder[0] ? std::string(folder) + "\\" + text : text;
    std::string windowsPath;
    sim::HostPath host;
    char full[kMaxPath];
    uint32_t n = FullPathName(path.c_str(), full, sizeof full);
    if (n == 0 || n >= sizeof full || sim::ResolvePath(full, &host) != 0 || !host.exists) return kFileNotFound;
    text = host.windows;
    details["path"] = text;
    std::string className;
    if (host.isDirectory) {
      className = "Folder";
    } else {
      size_t dot = text.rfind('.');
      if (dot != std::string::npos && text.find('\\', dot) == std::string::npos)
        sim::ClassesText(text.substr(dot), &className);
    }
    found = !className.empty() && sim::OpenCommandOf(className, &command);
  }
  if (folder) details["folder"] = folder;
  if (found) details["command_line"] = sim::CommandFor(command, text);
  sim::RecordEvent("document_opened", details);
  return found ? kOpened : kNoAssociation;
}

void SleepFor(uint32_t milliseconds) { sim::LetTimePass(milliseconds); }

uint32_t TickCount() {
  uint32_t now = static_cast<uint32_t>(sim::Current().clockMs);
  // A loop that waits for the clock without sleeping still ends: each look lets a millisecond pass.
  sim::LetTimePass(1);
  return now;
}

uint32_t SetErrorModeTo(uint32_t mode) {
  uint32_t before = sim::Current().errorMode;
  sim::Current().errorMode = mode;
  return before;
}

bool CallServerEntryPoint(const char* path, const char* entryPoint) {
  std::string file;
  if (!path || !entryPoint || !LoadProductLibrary(path) || !sim::FindMachineFile(path, &file) ||
      !sim::IsLibraryFile(file))
    return false;
  bool registering = strcmp(entryPoint, "DllRegisterServer") == 0;
  if (!registering && strcmp(entryPoint, "DllUnregisterServer") != 0) return false;
  sim::RecordEvent("server_registered", {{"path", file}, {"register", registering}, {"in_process", true}});
  return true;
}

bool RegisterTypeLibrary(const char* path) {
  const sim::Machine& m = sim::Current();
  for (const std::string& library : m.missingLibraries)
    if (sim::SameName(library, "oleaut32.dll")) return false;
  for (const std::string& function : m.missingFunctions)
    if (function == "LoadTypeLibEx") return false;
  std::string file;
  if (!path || !sim::FindMachineFile(path, &file) || !sim::IsTypeLibraryFile(file)) return false;
  sim::RecordEvent("type_library_registered", {{"path", file}, {"register", true}, {"in_process", true}});
  return true;
}

int AddFontFile(const char* path) {
  std::string file;
  if (!path || !sim::FindMachineFile(path, &file)) return 0;
  std::string signature = sim::MachineFileStart(file, 4);
  if (signature != std::string("\0\1\0\0", 4) && signature != "true" && signature != "OTTO") return 0;
  std::vector<std::string>& fonts = sim::Current().fonts;
  for (const std::string& font : fonts)
    if (sim::SameName(font, file)) return 1;
  fonts.push_back(file);
  sim::SaveFonts();
  return 1;
}

bool RemoveFontFile(const char* path) {
  if (!path) return false;
  std::string file;
  char full[kMaxPath];
  uint32_t n = FullPathName(path, full, sizeof full);
  if (!sim::FindMachineFile(path, &file)) file = n > 0 && n < sizeof full ? full : path;
  std::vector<std::string>& fonts = sim::Current().fonts;
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (!sim::SameName(fonts[i], file)) continue;
    fonts.erase(fonts.begin() + static_cast<std::ptrdiff_t>(i));
    sim::SaveFonts();
    return true;
  }
  SetLastError(kErrorFileNotFound);
  return false;
}

void BroadcastFontChange() {
  constexpr uint32_t kWmFontChange = 0x1D;
  sim::RecordEvent("message_sent", {{"window", "all top-level windows"}, {"message", kWmFontChange}, {"wparam", 0},
                                    {"lparam", 0}, {"timeout_ms", 5000}});
}

}  // namespace plat
