// The simulated machine's registry, kept as REGEDIT4 text in registry.reg.
#pragma once
#include <string>

namespace sim {

// The text of a fresh registry for the current machine's Windows version.
std::string DefaultRegistryText(uint32_t platformId, uint32_t major, int bits);

// The full name of a key as a 32-bit program on this machine reaches it: on a 64-bit machine
// HKEY_LOCAL_MACHINE's SOFTWARE key is its WOW6432Node key unless the 64-bit view is asked
// for. Empty for an unknown root.
std::string RegistryKeyName(uint32_t root, const std::string& subkey, bool view64);

// True when the key (a full name) exists in registry.reg, itself or as a parent of one there.
bool RegistryKeyExists(const std::string& fullName);

}  // namespace sim
