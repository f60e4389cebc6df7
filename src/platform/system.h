// The running program and the system around it: module path, Windows version, drives,
// the other installer windows, screen size, system libraries and OLE.
#pragma once
#include "platform/types.h"

namespace plat {

// GetModuleFileNameA for the running program: length copied (at most capacity - 1), 0 on failure.
uint32_t ModulePath(char* buffer, uint32_t capacity);

// GetVersionExA with a 148-byte OSVERSIONINFOA.
struct OsVersion {
  uint32_t platformId;
  uint32_t major;
  uint32_t minor;
  uint32_t build;
  char servicePack[128];
};
bool QueryOsVersion(OsVersion* version);

// GetDriveTypeA: one of the kDrive* values.
uint32_t DriveTypeOf(const char* rootPath);

// The single-instance query: FindWindowA(className, no title), SendMessageA to it, and the
// calls that bring a running copy to the front.
WindowHandle FindWindowOfClass(const char* className);
intptr_t SendMessageTo(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
WindowHandle LastActivePopupOf(WindowHandle window);
bool WindowIsIconic(WindowHandle window);
void BringToTop(WindowHandle window);
void ShowWindowAs(WindowHandle window, int showCommand);

// GetSystemMetrics SM_CXSCREEN / SM_CYSCREEN.
int ScreenWidth();
int ScreenHeight();

// The first call of the program: confines the DLL search to the system folder (where the system
// can; elsewhere the current folder is dropped from it), then loads the system libraries the
// platform layer calls from there, so that no library lying beside the program is ever run.
// When one of them or one of their functions is missing, the program cannot run and ends at once
// with exit code -1, as the system would have refused to start it.
void StartPlatform();
// Loads a system library by its full path in the system folder; null when it is absent.
LibraryHandle LoadSystemLibrary(const char* fileName);
// Loads one of the product's own libraries (a COM server to register) by its full path: the
// libraries it depends on are looked for in its own folder, then in the system folder, never
// beside the installer. Null when it cannot be loaded.
LibraryHandle LoadProductLibrary(const char* path);
void* LibraryFunction(LibraryHandle library, const char* name);
// Frees a library of either kind.
void FreeSystemLibrary(LibraryHandle library);

// OleInitialize / OleUninitialize and InitCommonControls.
bool OleStart();
void OleStop();
void InitCommonControlsOnce();

}  // namespace plat

namespace plat {
// FormatMessageA from the system for a Windows error code (at most capacity - 1 characters,
// line breaks at the end removed); a generic text for a code the system has none for.
void SystemErrorText(uint32_t code, char* buffer, uint32_t capacity);

// Restarts Windows (ExitWindowsEx with EWX_REBOOT); on the NT family the shutdown privilege
// is enabled first, and without it Windows keeps running. False when nothing was started.
bool RestartWindows(bool ntFamily);
}  // namespace plat
