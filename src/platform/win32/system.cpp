#include <string.h>

#include "platform/system.h"
#include "platform/win32/system_functions.h"

namespace plat {

#define VIZODIZ_DEFINE_SYSTEM_FUNCTION(library, name) decltype(&::name) name = nullptr;
VIZODIZ_SYSTEM_FUNCTIONS(VIZODIZ_DEFINE_SYSTEM_FUNCTION)
#undef VIZODIZ_DEFINE_SYSTEM_FUNCTION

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

const char* const kSystemLibraryNames[kSystemLibraryCount] = {
    "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll", "ole32.dll", "comctl32.dll", "version.dll"};

// The list of system functions in three tables: the library of each, the names one after the
// other (each ended by its zero), and the variable each is kept in.
#define VIZODIZ_LIBRARY_OF(library, name) library,
#define VIZODIZ_NAME_OF(library, name) #name "\0"
#define VIZODIZ_VARIABLE_OF(library, name) &name,
const unsigned char kFunctionLibraries[] = {VIZODIZ_SYSTEM_FUNCTIONS(VIZODIZ_LIBRARY_OF)};
const char kFunctionNames[] = VIZODIZ_SYSTEM_FUNCTIONS(VIZODIZ_NAME_OF);
void* const kFunctionVariables[] = {VIZODIZ_SYSTEM_FUNCTIONS(VIZODIZ_VARIABLE_OF)};
#undef VIZODIZ_LIBRARY_OF
#undef VIZODIZ_NAME_OF
#undef VIZODIZ_VARIABLE_OF

// Set when the DLL search of the process holds the system folder only (SetDefaultDllDirectories).
bool g_searchRestricted = false;

bool SystemPath(const char* fileName, char* path, size_t capacity) {
  UINT n = GetSystemDirectoryA(path, static_cast<UINT>(capacity));
  size_t nameLength = strlen(fileName);
  if (n == 0 || n + 2 + nameLength > capacity) return false;
  if (path[n - 1] != '\\') path[n++] = '\\';
  memcpy(path + n, fileName, nameLength + 1);
  return true;
}

// Windows 7 with its 2011 loader update, and later, confine the search to the system folder;
// older systems only drop the current folder from it (SetDllDirectoryA with an empty text), and
// every library is then loaded by its full path with the search for its own dependencies
// starting in its folder.
void RestrictDllSearchPath() {
  typedef BOOL(WINAPI * SetDefaultDllDirectoriesFn)(DWORD);
  typedef BOOL(WINAPI * SetDllDirectoryFn)(LPCSTR);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  if (!kernel) return;
  SetDefaultDllDirectoriesFn restrict = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (restrict && restrict(LOAD_LIBRARY_SEARCH_SYSTEM32)) g_searchRestricted = true;
  SetDllDirectoryFn setDirectory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory) setDirectory("");
}

// Libraries that the system's own libraries load later by bare name (the visual styles, the
// common controls, the shell and OLE, often through delayed imports): loaded from the system
// folder at start-up, so that such a load finds them already there. A confined search covers
// these loads on Windows, but not where it is missing, nor under every loader (Wine resolves
// delayed imports with the program's folder first). A library the system lacks is skipped.
const char kPreloadedLibraries[] =
    "msimg32.dll\0dwmapi.dll\0usp10.dll\0oleacc.dll\0propsys.dll\0userenv.dll\0profapi.dll\0cryptbase.dll\0";

HMODULE LoadFromSystemFolder(const char* fileName) {
  char path[MAX_PATH + 1];
  if (!SystemPath(fileName, path, sizeof path)) return nullptr;
  return LoadLibraryExA(path, nullptr, g_searchRestricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void StartPlatform() {
  RestrictDllSearchPath();
  HMODULE libraries[kSystemLibraryCount];
  for (int i = 0; i < kSystemLibraryCount; ++i) {
    // The manifest's common controls of version 6 come through side-by-side redirection, which
    // applies to the bare name only; the bare name is used where the search is confined.
    libraries[i] = i == kComctl32 && g_searchRestricted ? LoadLibraryA(kSystemLibraryNames[i])
                                                         : LoadFromSystemFolder(kSystemLibraryNames[i]);
    if (!libraries[i]) ExitProcess(static_cast<UINT>(-1));
  }
  const char* name = kFunctionNames;
  for (size_t i = 0; i < sizeof kFunctionVariables / sizeof kFunctionVariables[0]; ++i) {
    FARPROC function = GetProcAddress(libraries[kFunctionLibraries[i]], name);
    if (!function) ExitProcess(static_cast<UINT>(-1));
    memcpy(kFunctionVariables[i], &function, sizeof function);
    name += strlen(name) + 1;
  }
  for (const char* library = kPreloadedLibraries; *library; library += strlen(library) + 1)
    LoadFromSystemFolder(library);
}

LibraryHandle LoadSystemLibrary(const char* fileName) { return LoadFromSystemFolder(fileName); }

LibraryHandle LoadProductLibrary(const char* path) {
  return LoadLibraryExA(path, nullptr,
                        g_searchRestricted ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS
                                           : LOAD_WITH_ALTERED_SEARCH_PATH);
}

void* LibraryFunction(LibraryHandle library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeSystemLibrary(LibraryHandle library) { FreeLibrary(static_cast<HMODULE>(library)); }

bool OleStart() { return SUCCEEDED(OleInitialize(nullptr)); }
void OleStop() { OleUninitialize(); }
void InitCommonControlsOnce() { InitCommonControls(); }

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
