// The uninstaller: removes what the uninstall log appended to its own file records (every
// installation logged into it, in order), then the product's registration.
#pragma once
#include <stdint.h>

// Exit codes of the uninstaller program.
enum UninstallExit {
  kUninstallDone = 0,        // everything recorded is gone
  kUninstallDeclined = 1,    // the user declined or cancelled
  kUninstallDamagedLog = 2,  // the log is damaged: nothing was removed
  kUninstallLeftOver = 3,    // something recorded is still there
  kUninstallAtRestart = 4,   // the rest is removed at the next start of Windows
};

struct UninstallOptions {
  bool silent;         // /S: no window, no question
  bool fromInstaller;  // /X: started by a newer installation, which deletes this file itself
};

// Reads the options of the uninstaller's command line (the program name already skipped).
UninstallOptions ParseUninstallOptions(const char* commandLine);

struct UninstallLog;
// Called once the log has been read from the uninstaller's file, whole or damaged, before
// anything is asked or removed: the program takes its texts from it.
using LogReadHook = void (*)(const UninstallLog& log);

// The whole removal for the uninstaller whose file is at programPath: one of UninstallExit.
int RunUninstall(const char* programPath, const UninstallOptions& options, LogReadHook onLogRead = nullptr);
