// The uninstaller's entry point in the win32 build: a program of its own, beside the installer
// stub, that links the removal and the platform layer but neither the wizard nor the package
// loader.
#include "platform/types.h"
#include "uninstall/uninstaller_program.h"

extern "C" int VZ_WINAPI WinMain(plat::InstanceHandle, plat::InstanceHandle, char* commandLine, int) {
  return RunUninstallerProgram(commandLine);
}
