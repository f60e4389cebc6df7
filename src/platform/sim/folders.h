// The folders of a simulated machine: defaults for each Windows family, which machine.json's
// "folders" can override.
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

// machine.json's "folders": {"windows": ..., "system": ..., "temp": ..., "shell": {"26": "C:\\...",
// "28": null}}: a text replaces a folder, null removes a shell folder.
void ApplyFolderOverrides(Folders* folders, const nlohmann::json& overrides);

}  // namespace sim
