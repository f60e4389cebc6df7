// The uninstaller program around the removal: its command line, its questions (message boxes
// titled with the uninstaller's text 0) and its progress window (dialog 109), then the removal
// itself. The win32 build's WinMain (uninstall/main.cpp) is only a call of this; `vizodiz run`
// calls it for an uninstaller on the simulated machine.
#pragma once
#include <stdint.h>

// The whole program: one of UninstallExit (uninstall/uninstaller.h).
int RunUninstallerProgram(const char* commandLine);

// The uninstaller's texts (record 4660) from the first complete texts record in file[0..size):
// a record {4660, flags, length} whose payload is u16 version, u16 count (16) and exactly that
// many counted strings filling it. Each text is cut to capacity - 1 bytes and NUL-terminated.
// False when the file holds no such record.
constexpr uint32_t kUninstallerTextCapacity = 512;
bool FindUninstallerTexts(const uint8_t* file, uint32_t size, char (*texts)[kUninstallerTextCapacity]);
