#include <windows.h>
#include <ole2.h>
#include <string.h>

#include "platform/system.h"

namespace plat {

uint32_t ModulePath(char* buffer, uint32_t capacity) {
  DWORD n = GetModuleFileNameA(nullptr, buffer, capacity);
  if (n >= capacity) n = capacity - 1;  // truncated: the system may leave it unterminated
  buffer[n] = 0;
  return n;
}

bool QueryOsVersion(OsVersion* version) {
  OSVERSIONINFOA info;
  memset(&info, 0, sizeof info);
  info.dwOSVersionInfoSize = sizeof info;  // 148 bytes
  if (!GetVersionExA(&info)) return false;
  version->platformId = info.dwPlatformId;
  version->major = info.dwMajorVersion;
  version->minor = info.dwMinorVersion;
  version->build = info.dwBuildNumber;
  memcpy(version->servicePack, info.szCSDVersion, sizeof version->servicePack);
  return true;
}

uint32_t DriveTypeOf(const char* rootPath) { return GetDriveTypeA(rootPath); }

WindowHandle FindWindowOfClass(const char* className) { return FindWindowA(className, nullptr); }

intptr_t SendMessageTo(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return SendMessageA(static_cast<HWND>(window), message, wParam, lParam);
}

WindowHandle LastActivePopupOf(WindowHandle window) { return GetLastActivePopup(static_cast<HWND>(window)); }
bool WindowIsIconic(WindowHandle window) { return IsIconic(static_cast<HWND>(window)) != 0; }
void BringToTop(WindowHandle window) { BringWindowToTop(static_cast<HWND>(window)); }
void ShowWindowAs(WindowHandle window, int showCommand) { ShowWindow(static_cast<HWND>(window), showCommand); }

int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

namespace {

// Set when the DLL search path holds the system folder only.
bool g_searchRestricted = false;

bool SystemPath(const char* fileName, char* path, size_t capacity) {
  UINT n = GetSystemDirectoryA(path, static_cast<UINT>(capacity));
  size_t nameLength = strlen(fileName);
  if (n == 0 || n + 2 + nameLength > capacity) return false;
  if (path[n - 1] != '\\') path[n++] = '\\';
  memcpy(path + n, fileName, nameLength + 1);
  return true;
}

}  // namespace

void RestrictDllSearchPath() {
  // Windows 7 with its 2011 loader update, and later; older systems only drop the current folder.
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  SetDefaultDllDirectoriesFn restrict = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (restrict && restrict(0x00000800 /* LOAD_LIBRARY_SEARCH_SYSTEM32 */)) g_searchRestricted = true;
  SetDllDirectoryFn setDirectory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory) setDirectory("");
}

LibraryHandle LoadSystemLibrary(const char* fileName) {
  char path[MAX_PATH + 1];
  if (!SystemPath(fileName, path, sizeof path)) return nullptr;
  return LoadLibraryA(path);
}

void* LibraryFunction(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeSystemLibrary(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool OleStart() { return SUCCEEDED(OleInitialize(nullptr)); }
void OleStop() { OleUninitialize(); }
// The common controls are loaded at run time, after the search path is restricted: imported
// statically they would pull in their own dependencies (uxtheme.dll) from the program's folder.
// Version 6 comes through the manifest's side-by-side redirection, which applies to the bare
// name only, so the bare name is used where the search is already confined to the system folder.
void InitCommonControlsOnce() {
  static HMODULE library = nullptr;
  if (library) return;
  char path[MAX_PATH + 1];
  if (g_searchRestricted) library = LoadLibraryA("comctl32.dll");
  else if (SystemPath("comctl32.dll", path, sizeof path)) library = LoadLibraryA(path);
  if (!library) return;
  typedef void(WINAPI * InitFn)();
  InitFn init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(library, "InitCommonControls")));
  if (init) init();
}

void SystemErrorText(uint32_t code, char* buffer, uint32_t capacity) {
  if (capacity == 0) return;
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buffer,
                           capacity, nullptr);
  if (n == 0) {
    lstrcpynA(buffer, "Unknown error", static_cast<int>(capacity));
    return;
  }
  while (n > 0 && (buffer[n - 1] == '\r' || buffer[n - 1] == '\n' || buffer[n - 1] == ' ')) buffer[--n] = 0;
}

bool RestartWindows(bool ntFamily) {
  if (ntFamily) {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
    TOKEN_PRIVILEGES privileges;
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  return ExitWindowsEx(EWX_REBOOT, 0) != 0;
}

}  // namespace plat

// The bzip2 library's report of a broken internal invariant (it is built without stdio): the
// state of the decompression can no longer be trusted, so the installer stops at once.
extern "C" void bz_internal_error(int) { ExitProcess(static_cast<UINT>(-1)); }
