// The simulated machine's registry, kept as REGEDIT4 text in registry.reg. What tests and
// tools use to set a machine up and look at it afterwards; the installer goes through
// platform/registry.h.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace sim {

// The text of a fresh registry for that Windows version: HKEY_CURRENT_USER\Software, and under
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion the program folders and the
// keys installers write to; on a 64-bit NT machine the 32-bit view (WOW6432Node) as well.
std::string DefaultRegistryText(uint32_t platformId, uint32_t major, int bits);

// The full name of a key as a 32-bit program on this machine reaches it: on a 64-bit machine
// HKEY_LOCAL_MACHINE's SOFTWARE key is its WOW6432Node key unless the 64-bit view is asked
// for. Empty for an unknown root.
std::string RegistryKeyName(uint32_t root, const std::string& subkey, bool view64);

// The current machine's registry by full key names ("HKEY_LOCAL_MACHINE\SOFTWARE\x"), as they
// are stored: no view is applied. Names are matched without regard to case.
bool RegistryKeyExists(const std::string& fullName);
// False when the key or the value does not exist. An empty name is the default value.
bool RegistryReadValue(const std::string& fullName, const std::string& valueName, uint32_t* type, std::string* data);
// The names of the subkeys (in the order RegEnumKeyExA gives them) and of the values (the
// default value as ""), with the case they were created with. Empty for a missing key.
std::vector<std::string> RegistrySubkeyNames(const std::string& fullName);
std::vector<std::string> RegistryValueNames(const std::string& fullName);

}  // namespace sim
