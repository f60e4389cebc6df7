// vizodiz help [COMMAND]: every command's usage line, what it does, and a line per option. The
// commands take their usage lines from here, so that a usage error and the help agree.
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "commands.h"
#include "platform/sim/machine.h"

namespace {

// One command's help. `usage` follows "vizodiz " both in the usage line and in AllUsages. A '\n'
// in `does` breaks it into lines, each printed indented. `options` pairs the option as typed with
// what it does; Print adds -h, --help to every list itself.
struct Help {
  const char* command;
  const char* usage;  // after "vizodiz "
  const char* does;
  std::vector<std::pair<std::string, std::string>> options;  // the option with its value, what it does
};

// The simulator's preset names joined by single spaces, for the machine command's --windows line;
// an empty preset list gives an empty string.
std::string WindowsVersions() {
  std::string list;
  for (const std::string& name : sim::PresetNames()) list += (list.empty() ? "" : " ") + name;
  return list;
}

// The table is built once, on the first call, so WindowsVersions runs only then. Its order is the
// order of AllUsages and of the full help. UsageOf reads the same entries, so changing a usage
// string here changes both the help and the usage errors.
const std::vector<Help>& Helps() {
  static const std::vector<Help> helps = {
      {"build", "build MANIFEST.json -o SETUP.EXE [--stub STUB] [--uninstaller PROGRAM] [--volume-size BYTES] [--download-dir DIR]",
       "writes a setup package from a JSON manifest (docs/manifest.md) and appends it to the installer stub",
       {{"-o, --output SETUP.EXE", "the setup file to write (its folder must exist)"},
        {"--stub STUB", "the installer stub; default win32/vizodiz-stub.exe beside the vizodiz program"},
        {"--uninstaller PROGRAM",
         "the uninstaller stored when a file list installs one and the manifest names none; default\n"
         "win32/vizodiz-uninstall.exe beside the vizodiz program"},
        {"--volume-size BYTES",
         "at most this many bytes of file data in the setup file and in each continuation volume (SETUP.D01, "
         "SETUP.D02, ...); without it all data stays in the setup file"},
        {"--download-dir DIR",
         "where the data of files marked for download is written; default <setup file without extension>-download"}}},
      {"info", "info FILE [--machine DIR]",
       "shows what a setup package holds: the setup program's icon, version texts and signature, records,\n"
       "settings, pages, texts, files, lists, data; exits with 1 when a part is damaged or missing. Given an\n"
       "installed uninstaller instead, shows its uninstall log record by record",
       {{"--machine DIR",
         "also shows each language's installation folder and every file's destination on that simulated machine"}}},
      {"extract", "extract SETUP.EXE DIR [--language N]",
       "decompresses the files of one language of a package into DIR, checking each one's size and checksum",
       {{"--language N", "the language whose files are extracted, counted from 0; default 0"}}},
      {"run", "run FILE --machine DIR [--at WINDOWS_PATH] [--user SCRIPT] [-- ARGS...]",
       "runs the installer FILE (or an installed uninstaller) on a simulated Windows machine, prints what happened\n"
       "there, and exits with its exit code (an exit code below 0 shows as 256 + code); exits with 2 when the\n"
       "simulated user gives up at a question that keeps coming back",
       {{"--machine DIR", "the simulated machine (docs/machine.md); a missing folder is created as Windows 10"},
        {"--at WINDOWS_PATH",
         "where to put FILE on the machine; default the user's downloads folder (the desktop on older Windows), "
         "or where FILE already lies when it is on one of the machine's drives"},
        {"--user SCRIPT",
         "the simulated user's actions (docs/user-script.md); without it the default user accepts the licence "
         "and presses Next to the end"},
        {"-- ARGS...",
         "the program's command line: everything after -- (/H, /N, /DEL, ...; /Q /L=n /LOG=FILE /D=PATH for a quiet "
         "installation, whose log lands on the machine)"}}},
      {"restart", "restart --machine DIR",
       "starts the simulated machine's Windows again: carries out the renames and deletions left for the next\n"
       "start, and starts the run-once commands (a setup program of ours runs for real), printing each one's exit code",
       {{"--machine DIR", "the simulated machine"}}},
      {"machine", "machine new DIR [--windows VERSION]",
       "creates a simulated machine in the folder DIR with the defaults of a fresh Windows (docs/machine.md)",
       {{"--windows VERSION", "the Windows version, one of " + WindowsVersions() + "; default 10"}}},
      {"help", "help [COMMAND]", "shows the usage of every command, or of one, with its options", {}},
  };
  return helps;
}

// An exact, case-sensitive match on the command name; nullptr for any name not in the table.
const Help* Find(const std::string& command) {
  for (const Help& h : Helps())
    if (command == h.command) return &h;
  return nullptr;
}

// Prints the usage line, the description, then the options. An option of at most 22 characters
// shares its line with its text, padded to 22 columns: "-o, --output SETUP.EXE" is exactly 22 and
// fits. A longer option gets a line of its own, and its text goes on the next line under the same
// column.
void Print(const Help& h) {
  printf("usage: vizodiz %s\n", h.usage);
  // What it does, each line indented.
  std::string does = h.does;
  // A '\n' at the very end produces no empty line, because start then equals the size and the loop
  // stops.
  for (size_t start = 0; start < does.size();) {
    size_t end = does.find('\n', start);
    if (end == std::string::npos) end = does.size();
    printf("  %s\n", does.substr(start, end - start).c_str());
    start = end + 1;
  }
  // Copied so that the help option can be appended without changing the shared table.
  std::vector<std::pair<std::string, std::string>> options = h.options;
  options.emplace_back("-h, --help", "shows this help");
  printf("options:\n");
  for (const auto& [option, what] : options) {
    if (option.size() <= 22)
      printf("  %-22s  %s\n", option.c_str(), what.c_str());
    else
      printf("  %s\n  %-22s  %s\n", option.c_str(), "", what.c_str());
  }
}

}  // namespace

std::string UsageOf(const std::string& command) {
  const Help* h = Find(command);
  // Only a command missing from the table gets here, so this is a logic_error rather than a
  // UsageError.
  if (!h) throw std::logic_error("no usage for " + command);
  return std::string("usage: vizodiz ") + h->usage;
}

std::string AllUsages() {
  std::string text = "usage:\n";
  for (const Help& h : Helps()) text += std::string("  vizodiz ") + h.usage + "\n";
  return text;
}

// Scanning stops at "--", so a "-h" meant for the program that run starts ("run FILE --machine DIR
// -- -h") is not taken as a request for help.
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// With no arguments, prints an introduction and every command's help, each after a blank line.
// With exactly one known command, prints that command's help alone. An unknown name, or more than
// one argument, is a UsageError.
int HelpCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    printf("vizodiz: builds setup packages, shows and extracts what they hold, and runs installers on a "
           "simulated Windows machine\n");
    for (const Help& h : Helps()) {
      printf("\n");
      Print(h);
    }
    return 0;
  }
  const Help* h = args.size() == 1 ? Find(args[0]) : nullptr;
  if (!h) throw UsageError(args.size() == 1 ? "unknown command '" + args[0] + "'" : "expected one command");
  Print(*h);
  return 0;
}
