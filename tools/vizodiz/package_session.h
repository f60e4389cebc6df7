// Loading a package file from the host for the tool's inspection commands: the installer's own
// loader runs on a machine whose drive P: is the package's folder.
#pragma once
#include <string>

// Loads the package; on failure *error says why. outputFolder, when not empty, becomes drive O:.
bool LoadPackageFile(const std::string& file, const std::string& outputFolder, std::string* error);
