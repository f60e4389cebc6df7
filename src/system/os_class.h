// The class of the running Windows version: exactly one of format.h's os_class bits.
#pragma once
#include <stdint.h>

#include "package/format.h"

// known is false when the version query failed.
uint32_t OsClassOf(bool known, uint32_t platformId, uint32_t major, uint32_t minor);

// Asks the system for its version and sets the start-up values that depend on it: the OS class,
// the NT family, NT 4 and Windows Vista and later.
void ClassifyWindows();
