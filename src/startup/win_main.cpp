#include "startup/win_main.h"

#include <string.h>

#include "common/bytes.h"
#include "install/prechecks.h"
#include "package/data_stream.h"
#include "package/loader.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "startup/command_line.h"
#include "startup/init_instance.h"
#include "startup/relaunch.h"
#include "startup/run_state.h"

// The drive root of the program's path ("X:\") when it has one; a UNC path stays whole.
static void DriveRootOfProgram(char* buffer, size_t capacity) {
  plat::ModulePath(buffer, static_cast<uint32_t>(capacity));
  if (buffer[0] && buffer[1] == ':') buffer[3] = 0;
}

static bool StartedFromRemovableMedia() {
  DriveRootOfProgram(g_text.sharedPath, sizeof g_text.sharedPath);
  uint32_t type = plat::DriveTypeOf(g_text.sharedPath);
  return type == plat::kDriveRemovable || type == plat::kDriveCdrom;
}

static void RestartIfAgreed() {
  if (g_run.restartState == kRestartNow) plat::RestartWindows(g_startup.ntFamily);
}

// Option A: the product counts as installed when the setup header's installed-product key
// exists in the registry.
static bool ProductInstalled() {
  const Block& h = g_package.header.block;
  uint32_t root = ReadU32(h.data + header::kInstalledRootKey);
  uint32_t key = ReadU32(h.data + header::kInstalledKey);
  if (root == 0) return false;
  plat::RegistryKey opened;
  if (plat::RegistryOpenKey(plat::RootKey(root), key ? reinterpret_cast<const char*>(h.data + key) : "", plat::kKeyRead, &opened) != 0)
    return false;
  plat::RegistryCloseKey(opened);
  return true;
}

// The run after the package is loaded. Resume actions and the wizard are not part of this build
// yet: such a run ends as if the main window could not be created.
static int RunLoadedPackage() { return kExitFailed; }

extern "C" int VZ_WINAPI WinMain(plat::InstanceHandle instance, plat::InstanceHandle, char* commandLine,
                                 int showCommand) {
  // Every run starts from a clean slate (the host tool and the tests run several in a row).
  ResetRunState();
  ResetDataStream();
  ResetPrechecks();
  if (!InitInstance(instance)) return 0;
  g_startup.screenWidth = plat::ScreenWidth();
  g_startup.screenHeight = plat::ScreenHeight();
  ParseCommandLine(commandLine);

  if (g_options.temporaryCopy) {
    plat::ModulePath(g_text.sharedPath, sizeof g_text.sharedPath);
    ScheduleDeleteAtRestart(nullptr, g_text.sharedPath);
  }

  bool loaded = false;
  int exitCode = kExitFailed;
  if (g_options.resumeNumber != 0 || g_options.onlyIfNotInstalled) {
    loaded = LoadPackage();
    if (!loaded) goto release;
    if (g_options.resumeNumber != 0) {
      exitCode = RunLoadedPackage();
      goto release;
    }
    if (g_options.onlyIfNotInstalled && ProductInstalled()) {
      exitCode = 0;
      goto release;
    }
  }
  if (!g_options.temporaryCopy && !g_options.noRelaunch && StartedFromRemovableMedia() &&
      RelaunchFromTempCopy(showCommand, kRelaunchRemovableMedia)) {
    exitCode = 0;
    goto release;
  }
  if (!loaded) {
    loaded = LoadPackage();
    if (!loaded) goto release;
  }
  exitCode = RunLoadedPackage();

release:
  FreePackage();  // also what a load that failed part way kept
  ExitInstance();
  RestartIfAgreed();
  return exitCode;
}
