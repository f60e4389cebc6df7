// The registry and INI entries of the package, the remembered installation folder, the
// registration for removal and the deletion of key trees. None of them reports a failure: what
// cannot be done is skipped, and the next entry is processed.
#pragma once
#include <stdint.h>

// Writes the installation folder to the registry value and the INI entry the language names.
void RecordInstallationFolder();
// Carries out the active language's INI list and registry list, once each.
void ApplyIniList();
void ApplyRegistryList();
// The parent of the per-product keys from which the system's list of installed programs reads
// (a product's key is this path followed by its product name), and the value that holds the
// command removing the product.
constexpr char kUninstallParent[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kUninstallString[] = "UninstallString";

// Registers the product for removal with the installed uninstaller's full path: "DisplayName",
// "UninstallString" (the path in double quotes) and the language's registration values.
void RegisterForRemoval(const char* uninstallerPath);

// A machine key written "Software64\Rest" addresses the 64-bit view of "Software\Rest": turns
// such a subkey into the other in place and says whether it did.
bool TakeSoftware64Prefix(char* subkey);

// Deletes subkey of root with all its subkeys, in the 64-bit view when asked. 0, the system
// error of the first failure, or kErrorEmptySubkey for an empty subkey (the root itself is
// never deleted).
constexpr uint32_t kErrorEmptySubkey = 1010;
uint32_t DeleteKeyTree(uint32_t root, const char* subkey, bool view64);
