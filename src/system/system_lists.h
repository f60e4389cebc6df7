// The registry and INI entries of the package, the remembered installation folder and the
// registration for removal.
#pragma once

// Writes the installation folder to the registry value and the INI entry the language names.
void RecordInstallationFolder();
// Carries out the active language's INI list and registry list, once each.
void ApplyIniList();
void ApplyRegistryList();
// Registers the product for removal with the installed uninstaller's full path.
void RegisterForRemoval(const char* uninstallerPath);
