/*
 * Reads and writes values of INI-format profile files through the private-profile Windows calls.
 */
#include <windows.h>

#include "platform/profile.h"

namespace plat {

uint32_t ProfileGetString(const char* section, const char* key, const char* defaultText, char* buffer,
                          uint32_t capacity, const char* file) {
  // An absent or zero-sized buffer returns 0 at once, with nothing written.
  if (!buffer || capacity == 0) return 0;
  return GetPrivateProfileStringA(section, key, defaultText, buffer, capacity, file);
}

bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
  return WritePrivateProfileStringA(section, key, value, file) != 0;
}

}  // namespace plat
