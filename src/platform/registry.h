// The registry, as a 32-bit program sees it.
#pragma once
#include "platform/types.h"

namespace plat {

using RegistryKey = void*;

// Predefined root keys and access rights, with their Windows values.
constexpr uint32_t kHkeyClassesRoot = 0x80000000u;
constexpr uint32_t kHkeyCurrentUser = 0x80000001u;
constexpr uint32_t kHkeyLocalMachine = 0x80000002u;
constexpr uint32_t kHkeyUsers = 0x80000003u;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWow64_64Key = 0x100;

// RegOpenKeyExA: 0, or the Windows error (2 when the key does not exist).
uint32_t RegistryOpenKey(uint32_t root, const char* subkey, uint32_t access, RegistryKey* key);
void RegistryCloseKey(RegistryKey key);

}  // namespace plat
