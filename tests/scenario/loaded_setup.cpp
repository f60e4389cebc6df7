/*
 * Writes setup bytes to C:\setup.exe on a test machine and loads the installer package from it
 * after clearing earlier state, then sets the requested install folder.
 */
#include "scenario/loaded_setup.h"

#include "common/paths.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "platform/sim/machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"

LoadError LoadSetupOnMachine(TestMachine& machine, const std::string& setupBytes, const char* folder) {
  constexpr char kSetup[] = "C:\\setup.exe";
  machine.WriteFile(kSetup, setupBytes);
  FreePackage();
  ResetRunState();
  ResetInstallState();
  sim::Current().programPath = kSetup;
  InitInstance(nullptr);
  CopyText(g_text.setupProgramPath, kSetup, sizeof g_text.setupProgramPath);
  LoadError loaded = LoadInstallerPackage();
  // Set after loading, so the given folder replaces any folder the loading left.
  CopyText(g_text.installFolder, folder, sizeof g_text.installFolder);
  return loaded;
}
