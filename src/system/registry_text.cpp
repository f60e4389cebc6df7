/*
 * Writes a text value whose stored size counts its terminating NUL.
 */
#include "system/registry_text.h"

#include <string.h>

uint32_t SetTextValue(plat::RegistryKey key, const char* name, const char* text) {
  return plat::RegistrySetValue(key, name, plat::kRegSz, text, static_cast<uint32_t>(strlen(text)) + 1);
}
