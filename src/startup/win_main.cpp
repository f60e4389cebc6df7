#include "startup/win_main.h"

#include <string.h>

#include "package/loader.h"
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

// The run after the package is loaded (resume actions, the installed-product check of /A, the
// wizard). None of them is part of this build yet, so a loaded package ends the run as if the
// main window could not be created.
static int RunLoadedPackage() { return kExitFailed; }

extern "C" int VZ_WINAPI WinMain(plat::InstanceHandle instance, plat::InstanceHandle, char* commandLine,
                                 int showCommand) {
  ResetRunState();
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
  if (loaded) FreePackage();
  ExitInstance();
  RestartIfAgreed();
  return exitCode;
}
