#include <windows.h>

#include "platform/registry.h"

namespace plat {

uint32_t RegistryOpenKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key) {
  HKEY h = nullptr;
  LONG r = RegOpenKeyExA(static_cast<HKEY>(parent), subkey, 0, access, &h);
  *key = r == ERROR_SUCCESS ? static_cast<RegistryKey>(h) : nullptr;
  return static_cast<uint32_t>(r);
}

void RegistryCloseKey(RegistryKey key) {
  if (key) RegCloseKey(static_cast<HKEY>(key));
}

}  // namespace plat
