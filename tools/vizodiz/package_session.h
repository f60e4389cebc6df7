// Loading a package file from the host for the tool's inspection commands: the installer's own
// loader runs on a machine whose drive P: is the package's folder.
#pragma once
#include <string>

#include "package/loader.h"

// Loads the package; on failure *error says why. outputFolder, when not empty, becomes drive O:.
bool LoadPackageFile(const std::string& file, const std::string& outputFolder, std::string* error);

// What a load error means, for the user.
std::string LoadErrorText(LoadError error);

// Puts a program file on the current simulated machine, unless it already lies on one of its
// drives, and returns its Windows path. at: where to put it; empty: the user's downloads
// folder (the desktop on older Windows).
std::string PlaceProgramOnMachine(const std::string& file, std::string at);

// Opens the machine folder (a missing one becomes a fresh Windows 10 machine, said on stdout).
void OpenOrCreateMachine(const std::string& folder);
