// Relaunch from a temporary copy and operations deferred to the next start of Windows.
#pragma once

enum RelaunchReason { kRelaunchRemovableMedia = 0, kRelaunchForRestart = 1 };

// Starts a temporary copy of the installer; true when the copy took over the run.
bool RelaunchFromTempCopy(int showCommand, RelaunchReason reason);
// Renames (newName given) or deletes (newName null) path at the next start of Windows.
bool ScheduleDeleteAtRestart(const char* newName, const char* path);
