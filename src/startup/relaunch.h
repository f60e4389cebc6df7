// Relaunch from a temporary copy of the installer: from removable media, and the copy that runs
// once after a restart of Windows.
#pragma once
#include "platform/types.h"

enum RelaunchReason { kRelaunchRemovableMedia = 0, kRelaunchForRestart = 1 };

// Numbers tried for a temporary file's name.
constexpr int kTempFileNumbers = 998;

// Creates a new file in the temporary folder named by format (one "%d", given 1 to 998): a
// name whose file exists is passed over, the first that can be created is taken. path
// (kMaxPath bytes) receives its path. InvalidFile() when no name can be created.
plat::FileHandle CreateTempFile(const char* format, char* path);

// Makes a temporary copy of the setup program (its image and package records, without file
// data) and hands the run to it. Removable media: the copy is started at once to install from
// the setup program given with /S; true when it was started. Restart: the copy is registered to
// run once at the next start of Windows in resume mode; true once the copy exists, also when no
// run-once value could be stored. False when no copy was made: the caller goes on itself.
bool RelaunchFromTempCopy(int showCommand, RelaunchReason reason);
