// Relaunch from a temporary copy of the installer.
#pragma once

enum RelaunchReason { kRelaunchRemovableMedia = 0, kRelaunchForRestart = 1 };

// Starts a temporary copy of the installer; true when the copy took over the run.
bool RelaunchFromTempCopy(int showCommand, RelaunchReason reason);
