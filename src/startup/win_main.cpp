#include "startup/win_main.h"

#include <string.h>

#include "common/bytes.h"
#include "common/format.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/install_log.h"
#include "install/install_loop.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "install/prechecks.h"
#include "install/prepare_installation.h"
#include "package/data_stream.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/settings.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/windows.h"
#include "startup/command_line.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"
#include "startup/quiet_port.h"
#include "startup/relaunch.h"
#include "system/deferred_operations.h"
#include "system/post_install.h"
#include "system/programs.h"
#include "wizard/frame.h"
#include "wizard/main_window.h"
#include "wizard/message_box.h"
#include "wizard/restart_dialog.h"
#include "wizard/sequencer.h"
#include "wizard/wizard_state.h"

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

// The screen saver the installation remembered is handed to the system's screen-saver
// installer, with its installed path.
constexpr char kInstallScreenSaver[] = "rundll32 desk.cpl,InstallScreenSaver %s";

static void OfferScreenSaver() {
  if (!g_install.screenSaverEntry) return;
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry entry;
  while (NextEntry(&walk, &entry)) {
    if (entry.raw != g_install.screenSaverEntry) continue;
    GetDestinationPath(entry);
    char command[sizeof kInstallScreenSaver + sizeof g_text.sharedPath];
    FormatWithText(command, sizeof command, kInstallScreenSaver, g_text.sharedPath);
    plat::RunCommandLine(command, plat::kSwShowNormal);
    return;
  }
}

// The programs of the end of the run: those of moment 3, then the programs of moment 4 when the
// finish page's choice to start them is still set.
static void RunProgramsAtEnd() {
  RunProgramsAt(kMomentAtExit, kRunAllKinds, true);
  if (g_run.runAtEnd) RunProgramsAt(kMomentChosenAtEnd, kRunProgramsOnly, true);
}

// Resume mode, the run after a restart: the programs left to it (those of moments 1 and 2 that
// are marked to run after a restart, and those of moment 3) run now, without a main window.
static int RunResumeActions() {
  RunProgramsAt(kMomentAfterInstall, kRunAllKinds, false);
  RunProgramsAt(kMomentFinishPage, kRunAllKinds, false);
  RunProgramsAt(kMomentAtExit, kRunAllKinds, false);
  return 0;
}

// Said when a setup file cannot be loaded before any of its texts are: the user who started it
// learns why nothing happens.
constexpr char kDamagedSetupFile[] = "The setup file is damaged or incomplete. Please download it again.";

// Loads the package; a failure is shown (unless the run resumes after a restart, where nobody
// waits for it): the package's own text (7, 31) when its texts are loaded, else the built-in one.
static bool Load() {
  LoadError error = LoadInstallerPackage();
  if (error == kLoadOk) return true;
  if (g_options.resumeNumber != 0) return false;
  if (error == kLoadIncomplete) {
    const char* message = GetString(7, 31);
    if (*message) ShowMessage(message, plat::kMbOk | plat::kMbIconInformation);
  } else {
    ShowMessage(kDamagedSetupFile, plat::kMbOk | plat::kMbIconError);
  }
  return false;
}

// The wizard, from the main window to the last message after it is gone.
static int RunWizard(int showCommand) {
  uint32_t frameFlags = ReadU32(g_package.header.block.data + header::kFrameFlags);
  if (!(frameFlags & frame_flag::kThemedControls) && g_startup.setThemeAppProperties)
    g_startup.setThemeAppProperties(1);  // the non-client area only: controls keep the classic look
  if (!CreateMainWindow()) return kExitFailed;
  RunPageSequence();
  if (!g_run.previewMode && g_run.installStatus == 0) OfferScreenSaver();
  plat::ShowWindowAs(g_wizard.mainWindow, plat::kSwHide);
  if (g_run.restartState != kRestartNone && g_run.installStatus == 0) {
    if (!g_run.previewMode && !g_run.cancelled && ProgramsDueAfterRestart())
      RelaunchFromTempCopy(showCommand, kRelaunchForRestart);
    if (GetString(6, 8)[0]) {
      if (AskRestart() == plat::kIdOkButton && !g_run.previewMode) g_run.restartState = kRestartNow;
    }
  }
  plat::DestroyWindowAndChildren(g_wizard.mainWindow);
  if (g_run.restartState != kRestartNow) {
    // The main window posts the quit message when it is gone.
    plat::Message message;
    while (plat::WaitForMessage(&message) > 0) {
      plat::TranslateKeys(&message);
      plat::DispatchToWindow(&message);
    }
  }
  g_wizard.mainWindow = nullptr;
  g_wizard.frame = nullptr;
  if (!g_run.previewMode && g_run.restartState == kRestartNone && !g_run.cancelled && g_run.installStatus == 0)
    RunProgramsAtEnd();
  if (g_run.restartState != kRestartNone) return kExitRestart;
  // A wizard the user cancelled installed nothing: the run reports that, not success.
  if (g_run.cancelled && g_run.installStatus == 0) return kStatusCancelled;
  return g_run.installStatus;
}

// A quiet installation (/Q): the wizard's work without a window. The installation runs as the
// progress page runs it, its outcome is settled as the finish page settles it, and the run ends
// as the wizard's does, with the restart question answered No: Windows keeps running and the
// exit code says that a restart is needed. The screen saver is not offered (the system's
// screen-saver dialog is a window).
static int RunQuietly() {
  if (PrepareInstallation()) {
    while (InstallStep()) {
    }
    if (g_install.installing) FinishInstallation();
  }
  SettleInstallOutcome();
  if (g_run.installStatus == 0)
    RunProgramsAt(kMomentFinishPage, kRunAllKinds, true);
  else
    g_run.cancelled = true;  // no programs at the end of a failed run
  if (g_run.restartState != kRestartNone && g_run.installStatus == 0 && ProgramsDueAfterRestart())
    RelaunchFromTempCopy(plat::kSwShowNormal, kRelaunchForRestart);
  if (g_run.restartState == kRestartNone && !g_run.cancelled && g_run.installStatus == 0) RunProgramsAtEnd();
  if (g_run.restartState != kRestartNone) return kExitRestart;
  if (g_run.cancelled && g_run.installStatus == 0) return kStatusCancelled;
  return g_run.installStatus;
}

// The last lines of the log: the install status with its message when it is not 0, a restart
// that is needed, and the exit code.
static void LogOutcome(int exitCode, bool loaded) {
  if (!InstallLogOpen()) return;
  char number[16];
  if (loaded && g_run.installStatus != 0) {
    char reason[1024];
    FormatInstallStatus(reason, sizeof reason);
    DecimalText(number, g_run.installStatus);
    LogLine({"status ", number, ": ", reason});
  }
  if (exitCode == kExitRestart) LogLine({"restart of Windows needed to complete the installation"});
  DecimalText(number, exitCode);
  LogLine({"exit code ", number, exitCode == 0 ? " (success)" : nullptr});
}

extern "C" int VZ_WINAPI WinMain(plat::InstanceHandle instance, plat::InstanceHandle, char* commandLine,
                                 int showCommand) {
  // Every run starts from a clean slate (the host tool and the tests run several in a row).
  ResetInstallerState();
  if (!InitInstance(instance)) return 0;
  g_startup.screenWidth = plat::ScreenWidth();
  g_startup.screenHeight = plat::ScreenHeight();
  ParseCommandLine(commandLine);
  if (g_options.quiet) UseQuietPort();

  bool loaded = false;
  int exitCode = kExitFailed;
  if (g_options.badOption) goto release;  // a value given wrongly is not guessed at

  if (g_options.temporaryCopy) {
    plat::ModulePath(g_text.sharedPath, sizeof g_text.sharedPath);
    ScheduleDeleteAtRestart(nullptr, g_text.sharedPath);
  }

  if (g_options.resumeNumber != 0 || g_options.onlyIfNotInstalled) {
    loaded = Load();
    if (!loaded) goto release;
    if (g_options.resumeNumber != 0) {
      ActivateLanguage(static_cast<int>(g_options.resumeNumber) - 1);
      exitCode = RunResumeActions();
      goto release;
    }
  }
  if (!RegisterMainClass(g_startup.instance)) goto release;
  if (loaded && g_options.onlyIfNotInstalled && ProductInstalled()) {
    exitCode = 0;
    goto release;
  }
  // A quiet installation installs straight from the medium, so that its exit code is the
  // installation's (nobody would insert a continuation disk anyway).
  if (!g_options.temporaryCopy && !g_options.noRelaunch && !g_options.quiet && StartedFromRemovableMedia() &&
      RelaunchFromTempCopy(showCommand, kRelaunchRemovableMedia)) {
    exitCode = 0;
    goto release;
  }
  // The log begins here: a copy started from removable media writes its own.
  if (g_text.logPath[0] && !OpenInstallLog(g_text.logPath)) goto release;
  if (!loaded) {
    loaded = Load();
    if (!loaded) goto release;
  }
  if (g_options.language > static_cast<uint32_t>(g_package.languageCount)) {
    if (InstallLogOpen()) LogLine({"the setup file has no language of the number given with /L="});
    goto release;
  }
  exitCode = g_options.quiet ? RunQuietly() : RunWizard(showCommand);

release:
  LogOutcome(exitCode, loaded);
  CloseInstallLog();
  ResetInstallState();  // the kept temporary names point into the package's file lists
  FreePackage();  // also what a load that failed part way kept
  ExitInstance();
  RestartIfAgreed();
  return exitCode;
}
