#include "system/system_lists.h"

// Not built yet: each of these comes with the registry and INI work and does nothing until then.

void RecordInstallationFolder() {
  // will write the folder to the language's registry value and INI entry
}

void ApplyIniList() {
  // will write the active language's INI entries
}

void ApplyRegistryList() {
  // will write the active language's registry entries
}

void RegisterForRemoval(const char* uninstallerPath) {
  // will create the product's uninstall registration pointing at the uninstaller
  (void)uninstallerPath;
}
