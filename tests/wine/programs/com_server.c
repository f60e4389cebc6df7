/* A COM server for the Wine tests: registering it writes HKEY_CURRENT_USER\Software\Vizodiz
   Test Server with the values Registered (1) and Path (the DLL's own path, as Windows loaded
   it); unregistering deletes the key. Built with --kill-at, so that regsvr32 finds the entry
   points by their plain names. */
#include <windows.h>
#include <olectl.h>

static HMODULE self;
static const char kServerKey[] = "Software\\Vizodiz Test Server";

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) self = instance;
  return TRUE;
}

__declspec(dllexport) HRESULT __stdcall DllRegisterServer(void) {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(self, path, sizeof path);
  if (length == 0 || length >= sizeof path) return E_FAIL;
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kServerKey, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) != ERROR_SUCCESS)
    return SELFREG_E_CLASS;
  DWORD one = 1;
  LONG result = RegSetValueExA(key, "Registered", 0, REG_DWORD, (const BYTE*)&one, sizeof one);
  if (result == ERROR_SUCCESS) result = RegSetValueExA(key, "Path", 0, REG_SZ, (const BYTE*)path, length + 1);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
}

__declspec(dllexport) HRESULT __stdcall DllUnregisterServer(void) {
  LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, kServerKey);
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}
