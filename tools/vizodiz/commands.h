// The vizodiz tool's commands. Each returns the process exit code.
#pragma once
#include <string>
#include <vector>

int BuildCommand(const std::vector<std::string>& args);
int InfoCommand(const std::vector<std::string>& args);
int ExtractCommand(const std::vector<std::string>& args);
int RunCommand(const std::vector<std::string>& args);
int MachineCommand(const std::vector<std::string>& args);
int RestartCommand(const std::vector<std::string>& args);
