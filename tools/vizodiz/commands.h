// The vizodiz tool's commands. Each returns the process exit code.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

int BuildCommand(const std::vector<std::string>& args);
int InfoCommand(const std::vector<std::string>& args);
int ExtractCommand(const std::vector<std::string>& args);
int RunCommand(const std::vector<std::string>& args);
int MachineCommand(const std::vector<std::string>& args);
int RestartCommand(const std::vector<std::string>& args);

// vizodiz help [COMMAND]: the usage of every command, or of one, with a line per option.
int HelpCommand(const std::vector<std::string>& args);
// The usage line of a command: "usage: vizodiz build MANIFEST.json -o SETUP.EXE [...]".
std::string UsageOf(const std::string& command);
// The usage lines of all commands, one a line after "usage:".
std::string AllUsages();
// Whether the arguments ask for help (--help or -h before any "--").
bool AsksForHelp(const std::vector<std::string>& args);

// A command line a command cannot take: the message, then the command's usage line (exit 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
