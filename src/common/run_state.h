// The global state of one run: start-up values, command-line options, run state and the
// global text buffers. Each structure has a reset so a run (or a test) starts from a clean slate.
#pragma once
#include "platform/types.h"

// Values set once by InitInstance.
struct StartupValues {
  plat::InstanceHandle instance;
  uint32_t pathHash;
  uint32_t osClass;
  bool ntFamily;
  bool nt4;
  bool newerWindows;
  bool richEdit2;
  int screenWidth;
  int screenHeight;
  bool oleStarted;
  plat::LibraryHandle themeLibrary;
  plat::LibraryHandle richEditLibrary;
  void(VZ_WINAPI* setThemeAppProperties)(uint32_t flags);
};

// Options from the command line.
struct CommandLineOptions {
  bool onlyIfNotInstalled;  // A
  uint32_t resumeNumber;    // B<n>; 0 is a normal run
  bool temporaryCopy;       // DEL
  bool registerPresentFiles;  // F
  bool noRelaunch;          // H
  bool acceptDataErrors;    // R
  bool quiet;               // Q: no window, every question answered by the quiet rules
  uint32_t language;        // L=<n>: the language by its index from 1; 0 when not given
  bool badOption;           // an option's value is missing, not a number or too long
};

// Restart states.
constexpr uint32_t kRestartNone = 0;
constexpr uint32_t kRestartNeeded = 1;
constexpr uint32_t kRestartNow = 16;

struct RunState {
  int32_t installStatus;
  uint32_t restartState;
  bool cancelled;
  bool previewMode;
  bool runAtEnd;  // starts set; cleared by option N
  int32_t activeLanguage;
  int32_t pageResult;  // the page's outcome: 1 Next, 2 Cancel, 1045 Back
  uint32_t savedSystemError;  // the Windows error behind install status 1000
  uint32_t runOnceNumber;     // the next number of a run-once value name tried in this run
};

constexpr int32_t kPageResultCancel = 2;

// The global text buffers, zero-filled at start.
struct TextBuffers {
  char setupProgramPath[plat::kMaxPath];
  char packagePath[plat::kMaxPath];
  char installFolder[plat::kMaxPath];
  char sharedPath[2 * plat::kMaxPath];
  char secondPath[plat::kMaxPath];
  char statusSubject[plat::kMaxPath];
  char uninstallerPath[plat::kMaxPath];
  char uninstallerFolder[plat::kMaxPath];
  char logPath[plat::kMaxPath];      // LOG=<file>; empty when not given
  char givenFolder[plat::kMaxPath];  // D=<path>; empty when not given
};

extern StartupValues g_startup;
extern CommandLineOptions g_options;
extern RunState g_run;
extern TextBuffers g_text;

// Puts all four structures back to their start values.
void ResetRunState();
