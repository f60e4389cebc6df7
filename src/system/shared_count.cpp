// Shared-file counts are not part of this build yet: the call is in place in the installation
// loop, and nothing is counted.
#include "system/shared_count.h"

void IncrementSharedCount(const char*) {}
