// The folders of a simulated machine: defaults for each Windows family, which machine.json's
// "folders" can override (read with machine.json).
#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

namespace sim {

struct Folders {
  std::string windows;
  std::string system;
  std::string temp;  // without its trailing backslash
  std::map<int, std::string> shell;  // by CSIDL; a folder the shell does not have is absent
};

// The folders a fresh installation of that Windows version has.
Folders DefaultFolders(uint32_t platformId, uint32_t major, uint32_t minor, const std::string& user);

}  // namespace sim
