// The start of every run of the installer code, shared by the entry point, the vizodiz tool,
// the tests and the fuzz targets: one reset of the whole state and one load sequence.
#pragma once
#include "package/loader.h"

// Puts every part of the installer's global state back to its start: the run state, the
// package, the data stream, the checks, the installation, the wizard with its link table and
// progress display; the user port is the wizard's, as at every start.
void ResetInstallerState();

// Loads the package named by the setup program path, computes each language's installation
// folder (the folder given with /D= replaces every one) and activates the initial language (the
// one given with /L=, else the package's). The result of LoadPackage, or the folder's error;
// after kLoadIncomplete the texts are there to say so.
LoadError LoadInstallerPackage();
