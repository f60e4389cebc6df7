#include "startup/relaunch.h"

// This build cannot start a temporary copy yet: the run goes on from where it was started,
// as it does when a copy cannot be made.
bool RelaunchFromTempCopy(int, RelaunchReason) { return false; }
