// Text values as the installer writes them into the registry.
#pragma once
#include <stdint.h>

#include "platform/registry.h"

// Sets a REG_SZ value with its terminating NUL, as Windows expects of a text value. A null or
// empty name is the key's default value. 0 or the Windows error.
uint32_t SetTextValue(plat::RegistryKey key, const char* name, const char* text);
