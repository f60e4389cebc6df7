#include "platform/sim/registry.h"

#include <filesystem>
#include <fstream>

#include "platform/registry.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string DefaultRegistryText(uint32_t platformId, uint32_t major, int bits) {
  std::string text = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n";
  text += "\"ProgramFilesDir\"=\"C:\\\\Program Files\"\n";
  text += "\"CommonFilesDir\"=\"C:\\\\Program Files\\\\Common Files\"\n";
  if (platformId == plat::kPlatformNt && major >= 5 && bits == 64) {
    text += "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion]\n";
    text += "\"ProgramFilesDir\"=\"C:\\\\Program Files (x86)\"\n";
    text += "\"CommonFilesDir\"=\"C:\\\\Program Files (x86)\\\\Common Files\"\n";
  }
  return text;
}

std::string RegistryKeyName(uint32_t root, const std::string& subkey, bool view64) {
  std::string name;
  switch (root) {
    case plat::kHkeyClassesRoot: name = "HKEY_CLASSES_ROOT"; break;
    case plat::kHkeyCurrentUser: name = "HKEY_CURRENT_USER"; break;
    case plat::kHkeyLocalMachine: name = "HKEY_LOCAL_MACHINE"; break;
    case plat::kHkeyUsers: name = "HKEY_USERS"; break;
    default: return std::string();
  }
  std::string key = subkey;
  while (!key.empty() && key.back() == '\\') key.pop_back();
  const Machine& m = Current();
  bool redirected = root == plat::kHkeyLocalMachine && m.bits == 64 && m.platformId == plat::kPlatformNt && !view64;
  if (redirected && (SameName(key, "SOFTWARE") || SameName(key.substr(0, 9), "SOFTWARE\\")))
    key = "SOFTWARE\\WOW6432Node" + key.substr(8);
  return key.empty() ? name : name + "\\" + key;
}

bool RegistryKeyExists(const std::string& fullName) {
  std::ifstream in(fs::path(Current().folder) / "registry.reg");
  std::string wanted = Lower(fullName);
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 2 || line[0] != '[') continue;
    size_t close = line.rfind(']');
    if (close == std::string::npos) continue;
    std::string key = Lower(line.substr(1, close - 1));
    if (key == wanted || key.rfind(wanted + "\\", 0) == 0) return true;
  }
  return fullName.find('\\') == std::string::npos;  // the root keys always exist
}

}  // namespace sim

namespace plat {

uint32_t RegistryOpenKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key) {
  *key = nullptr;
  uint32_t root = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
  std::string name = sim::RegistryKeyName(root, subkey ? subkey : "", (access & kKeyWow64_64Key) != 0);
  if (name.empty()) return kErrorInvalidHandle;
  if (!sim::RegistryKeyExists(name)) return kErrorFileNotFound;
  *key = new std::string(name);
  return 0;
}

void RegistryCloseKey(RegistryKey key) { delete static_cast<std::string*>(key); }

}  // namespace plat
