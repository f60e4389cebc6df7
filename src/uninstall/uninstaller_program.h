// The uninstaller program around the removal: its command line, its questions (message boxes
// titled with the uninstaller's text 0) and its progress window (dialog 109), then the removal
// itself. The win32 build's WinMain (uninstall/main.cpp) is only a call of this; `vizodiz run`
// calls it for an uninstaller on the simulated machine.
#pragma once
#include <stdint.h>

// The whole program: one of UninstallExit (uninstall/uninstaller.h).
int RunUninstallerProgram(const char* commandLine);
