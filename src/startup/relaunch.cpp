#include "startup/relaunch.h"

// This build cannot start a temporary copy yet: the run goes on from where it was started,
// as it does when a copy cannot be made.
bool RelaunchFromTempCopy(int, RelaunchReason) { return false; }

// This build keeps no list of operations for the next start yet: report that nothing was
// scheduled, so no caller counts on it.
bool ScheduleDeleteAtRestart(const char*, const char*) { return false; }
