// The registry over the ANSI registry functions, with Windows' own results.

#include "platform/registry.h"
#include "platform/win32/system_functions.h"

namespace plat {

namespace {

using DeleteKeyExA = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);

// RegDeleteKeyExA exists from Windows Vista and XP x64 on. advapi32 is already loaded: the
// other registry functions are imported from it.
DeleteKeyExA DeleteKeyEx() {
  // The lookup runs once per process; a missing function stays null, so every later call goes
  // straight to the fallback in RegistryDeleteKey.
  static bool looked = false;
  static DeleteKeyExA function = nullptr;
  if (!looked) {
    looked = true;
    if (HMODULE advapi = GetModuleHandleA("advapi32.dll"))
      function = reinterpret_cast<DeleteKeyExA>(reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExA")));
  }
  return function;
}

HKEY Key(RegistryKey key) { return static_cast<HKEY>(key); }

}  // namespace

uint32_t RegistryOpenKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key) {
  if (!key) return ERROR_INVALID_PARAMETER;
  HKEY h = nullptr;
  // On failure *key is set to null rather than left as it was, and the Windows error code is
  // returned unchanged (ERROR_SUCCESS is 0).
  LONG r = RegOpenKeyExA(Key(parent), subkey, 0, access, &h);
  *key = r == ERROR_SUCCESS ? static_cast<RegistryKey>(h) : nullptr;
  return static_cast<uint32_t>(r);
}

uint32_t RegistryCreateKey(RegistryKey parent, const char* subkey, uint32_t access, RegistryKey* key, bool* created) {
  if (!key) return ERROR_INVALID_PARAMETER;
  HKEY h = nullptr;
  DWORD disposition = 0;
  LONG r = RegCreateKeyExA(Key(parent), subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &h, &disposition);
  *key = r == ERROR_SUCCESS ? static_cast<RegistryKey>(h) : nullptr;
  // created is true only when a new key was made; opening a key that already existed reports
  // false.
  if (created) *created = r == ERROR_SUCCESS && disposition == REG_CREATED_NEW_KEY;
  return static_cast<uint32_t>(r);
}

void RegistryCloseKey(RegistryKey key) {
  if (key) RegCloseKey(Key(key));
}

uint32_t RegistryQueryValue(RegistryKey key, const char* name, uint32_t* type, void* data, uint32_t* size) {
  DWORD t = 0;
  // size is in/out: the data capacity on entry, the value's length on return; e.g. a 10-byte value
  // read into 4 bytes gives ERROR_MORE_DATA with *size set to 10, so the caller can allocate and
  // ask again.
  DWORD n = size ? *size : 0;
  LONG r = RegQueryValueExA(Key(key), name, nullptr, type ? &t : nullptr, static_cast<BYTE*>(data), size ? &n : nullptr);
  // On any other error *type and *size keep the caller's values.
  if (type && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA)) *type = t;
  if (size && (r == ERROR_SUCCESS || r == ERROR_MORE_DATA)) *size = n;
  return static_cast<uint32_t>(r);
}

uint32_t RegistrySetValue(RegistryKey key, const char* name, uint32_t type, const void* data, uint32_t size) {
  return static_cast<uint32_t>(RegSetValueExA(Key(key), name, 0, type, static_cast<const BYTE*>(data), size));
}

uint32_t RegistryDeleteValue(RegistryKey key, const char* name) {
  return static_cast<uint32_t>(RegDeleteValueA(Key(key), name));
}

uint32_t RegistryDeleteKey(RegistryKey parent, const char* subkey, uint32_t view) {
  // view goes through as the access mask (e.g. KEY_WOW64_64KEY); the fallback cannot take it and
  // deletes in the process's default view.
  if (DeleteKeyExA deleteEx = DeleteKeyEx())
    return static_cast<uint32_t>(deleteEx(Key(parent), subkey, view, 0));
  return static_cast<uint32_t>(RegDeleteKeyA(Key(parent), subkey));
}

uint32_t RegistryEnumKey(RegistryKey key, uint32_t index, char* name, uint32_t capacity) {
  // capacity counts the terminating zero; enumeration from index 0 ends when ERROR_NO_MORE_ITEMS
  // comes back.
  DWORD n = capacity;
  return static_cast<uint32_t>(RegEnumKeyExA(Key(key), index, name, &n, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace plat
