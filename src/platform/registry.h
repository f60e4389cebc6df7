// The registry, as a 32-bit program sees it (the ANSI calls, with Windows' results).
#pragma once
#include "platform/types.h"

namespace plat {

// An open key, or a predefined root key (RootKey).
using RegistryKey = void*;

// Predefined root keys, access rights and value types, with their Windows values.
constexpr uint32_t kHkeyClassesRoot = 0x80000000u;
constexpr uint32_t kHkeyCurrentUser = 0x80000001u;
constexpr uint32_t kHkeyLocalMachine = 0x80000002u;
constexpr uint32_t kHkeyUsers = 0x80000003u;
constexpr uint32_t kKeyQueryValue = 0x1;
constexpr uint32_t kKeySetValue = 0x2;
constexpr uint32_t kKeyCreateSubKey = 0x4;
constexpr uint32_t kKeyEnumerateSubKeys = 0x8;
constexpr uint32_t kDelete = 0x10000;
constexpr uint32_t kKeyRead = 0x20019;
constexpr uint32_t kKeyWrite = 0x20006;
constexpr uint32_t kKeyAllAccess = 0xF003F;
constexpr uint32_t kKeyWow64_64Key = 0x100;
constexpr uint32_t kKeyWow64_32Key = 0x200;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr uint32_t kErrorMoreData = 234;
constexpr uint32_t kErrorNoMoreItems = 259;

// A predefined root key as a key handle.
inline RegistryKey RootKey(uint32_t root) { return reinterpret_cast<RegistryKey>(static_cast<uintptr_t>(root)); }

// RegOpenKeyExA: 0, or the Windows error (2 when the key does not exist).
uint32_t RegistryOpenKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key);
// RegCreateKeyExA (non-volatile, no class): opens the key, creating it and its missing parents.
// *created (when given) tells whether it was new.
uint32_t RegistryCreateKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key, bool* created);
void RegistryCloseKey(RegistryKey key);

// RegQueryValueExA: type, data and size as Windows gives them. data null: only the size.
// kErrorMoreData when size is too small (then *size holds the size needed). A null or empty
// name is the key's default value.
uint32_t RegistryQueryValue(RegistryKey key, const char* name, uint32_t* type, void* data, uint32_t* size);
// RegSetValueExA. For kRegSz the size counts the terminating NUL.
uint32_t RegistrySetValue(RegistryKey key, const char* name, uint32_t type, const void* data, uint32_t size);
// RegDeleteValueA.
uint32_t RegistryDeleteValue(RegistryKey key, const char* name);
// RegDeleteKeyExA where the system has it (looked up at run time), else RegDeleteKeyA. The NT
// family refuses a key that has subkeys (access denied); the 9x family deletes the whole tree.
// view: kKeyWow64_64Key, kKeyWow64_32Key or 0.
uint32_t RegistryDeleteKey(RegistryKey parent, const char* subkey, uint32_t view);
// RegEnumKeyExA: the name of subkey index; kErrorNoMoreItems after the last.
uint32_t RegistryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t capacity);

}  // namespace plat
