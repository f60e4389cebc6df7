// Programs and documents of the file list run or opened at given moments, the .NET Framework
// versions a prerequisite installer may find already present, and the two general services:
// starting a program (and waiting for it) and opening a document or web address.
#pragma once
#include <stdint.h>

// Moments: 1 after the post-install step, 2 when the finish page opens, 3 after the wizard has
// closed, 4 as chosen on the finish page.
constexpr int kMomentAfterInstall = 1;
constexpr int kMomentFinishPage = 2;
constexpr int kMomentAtExit = 3;
constexpr int kMomentChosenAtEnd = 4;
// Kinds: 0 programs and documents, 1 programs only, 2 documents only.
constexpr int kRunAllKinds = 0;
constexpr int kRunProgramsOnly = 1;
constexpr int kRunDocumentsOnly = 2;

// The longest command line RunProgram starts; a longer one is refused.
constexpr uint32_t kMaxCommandLine = 519;

// Runs and opens the entries of one moment in file-list order. afterInstall is set during a
// normal run and clear in the run after a restart.
void RunProgramsAt(int moment, int kind, bool afterInstall);

// True when some entry still has to run in the run after a restart of Windows: a moment-1 or -2
// entry marked to run after the restart (unless the framework it installs is present), or an
// entry of moment 3, which a run that needs a restart leaves to the run after it.
bool ProgramsDueAfterRestart();

// Whether the .NET Framework version of row index (0 1.0, 1 1.1, 2 2.0, 3 3.0, 4 3.5, 5 4.0,
// 6 4.5 and later) is installed; any other index is never present.
bool IsFrameworkPresent(int index);

// Starts program (quoted) with its arguments, in the program's own folder. With wait, returns
// once it ended, keeping the wizard painted with its button bar disabled meanwhile. False when
// the program was not started, also when its command line would be longer than kMaxCommandLine.
bool RunProgram(const char* program, const char* arguments, bool wait);

// Opens a document or web address with the shell; when the shell cannot, with the command that
// HKEY_CLASSES_ROOT registers for extension (with its dot). Nothing happens when neither works.
void OpenDocument(const char* target, const char* extension);
