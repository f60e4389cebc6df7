/*
 * Raises and lowers per-path reference counts kept as four-byte values under the machine's
 * SharedDLLs key; neither function creates that key, and without it nothing changes.
 */
#include "system/shared_count.h"

#include "common/bytes.h"
#include "platform/registry.h"

namespace {
constexpr char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";
}

void IncrementSharedCount(const char* path) {
  plat::RegistryKey key;
  // A system without the key keeps no counts: it is not created.
  if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), kSharedDllsKey, plat::kKeyAllAccess, &key) != 0) return;
  uint8_t count[4] = {};
  uint32_t type = 0, size = sizeof count;
  if (plat::RegistryQueryValue(key, path, &type, count, &size) == 0) {
    // Raised by one, written back with the type and size that were read.
    WriteU32(count, ReadU32(count) + 1);
    plat::RegistrySetValue(key, path, type, count, size);
  } else {
    // A missing value, or one too large to read into four bytes, is written anew as a DWORD of 1.
    WriteU32(count, 1);
    plat::RegistrySetValue(key, path, plat::kRegDword, count, sizeof count);
  }
  plat::RegistryCloseKey(key);
}

uint32_t DecrementSharedCount(const char* path) {
  plat::RegistryKey key;
  if (plat::RegistryOpenKey(plat::RootKey(plat::kHkeyLocalMachine), kSharedDllsKey, plat::kKeyAllAccess, &key) != 0) return 0;
  uint8_t count[4] = {};
  uint32_t type = 0, size = sizeof count;
  uint32_t left = 0;
  // Only a four-byte count above 1 is lowered, so 3 becomes 2; a count of 1 or 0, a missing value
  // or one of another size is deleted, and 0 is returned.
  if (plat::RegistryQueryValue(key, path, &type, count, &size) == 0 && size == sizeof count && ReadU32(count) > 1) {
    left = ReadU32(count) - 1;
    WriteU32(count, left);
    plat::RegistrySetValue(key, path, type, count, size);
  } else {
    plat::RegistryDeleteValue(key, path);
  }
  plat::RegistryCloseKey(key);
  return left;
}
