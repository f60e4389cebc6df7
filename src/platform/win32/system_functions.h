// The functions of the system libraries that the platform layer calls, looked up at run time.
//
// The stub imports only kernel32 and the C run-time: every other system library is loaded by
// StartPlatform (platform/system.h) after the DLL search has been confined to the
// system folder, so that no library lying beside the program, and none that such a library
// depends on, is ever taken instead. An imported library would be loaded by the system before
// the program's first line runs, searched for in the program's folder first.
//
// Each function below is a variable of the platform's namespace with the function's own name
// and the type of its declaration in the Windows headers, filled once at start-up; code of the
// platform layer calls it as it would call the function itself (unqualified names inside
// namespace plat find the variable first). A call that bypasses this list shows up as a new
// import of the stub (tests/wine/check_pe_image.sh refuses it).
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>
#include <winver.h>

namespace plat {

// The system libraries of the list, in the order of kSystemLibraryNames (system.cpp).
enum SystemLibrary : unsigned char { kUser32, kGdi32, kAdvapi32, kShell32, kOle32, kComctl32, kVersion, kSystemLibraryCount };

// X(library, function name)
#define VIZODIZ_SYSTEM_FUNCTIONS(X) \
  X(kUser32, AdjustWindowRectEx) \
  X(kUser32, BeginPaint) \
  X(kUser32, BringWindowToTop) \
  X(kUser32, CallWindowProcA) \
  X(kUser32, CheckDlgButton) \
  X(kUser32, CheckRadioButton) \
  X(kUser32, CreateDialogIndirectParamA) \
  X(kUser32, CreateWindowExA) \
  X(kUser32, DefWindowProcA) \
  X(kUser32, DestroyWindow) \
  X(kUser32, DialogBoxIndirectParamA) \
  X(kUser32, DispatchMessageA) \
  X(kUser32, DrawTextA) \
  X(kUser32, EnableWindow) \
  X(kUser32, EndDialog) \
  X(kUser32, EndPaint) \
  X(kUser32, ExitWindowsEx) \
  X(kUser32, FillRect) \
  X(kUser32, FindWindowA) \
  X(kUser32, GetClassNameA) \
  X(kUser32, GetClientRect) \
  X(kUser32, GetDlgCtrlID) \
  X(kUser32, GetDlgItem) \
  X(kUser32, GetDlgItemTextA) \
  X(kUser32, GetFocus) \
  X(kUser32, GetForegroundWindow) \
  X(kUser32, GetLastActivePopup) \
  X(kUser32, GetMessageA) \
  X(kUser32, GetParent) \
  X(kUser32, GetSysColor) \
  X(kUser32, GetSysColorBrush) \
  X(kUser32, GetSystemMetrics) \
  X(kUser32, GetWindow) \
  X(kUser32, GetWindowLongA) \
  X(kUser32, GetWindowRect) \
  X(kUser32, GetWindowTextA) \
  X(kUser32, GetWindowTextLengthA) \
  X(kUser32, InvalidateRect) \
  X(kUser32, IsDialogMessageA) \
  X(kUser32, IsDlgButtonChecked) \
  X(kUser32, IsIconic) \
  X(kUser32, IsWindow) \
  X(kUser32, IsWindowEnabled) \
  X(kUser32, IsWindowVisible) \
  X(kUser32, LoadCursorA) \
  X(kUser32, LoadIconA) \
  X(kUser32, MapWindowPoints) \
  X(kUser32, MessageBoxA) \
  X(kUser32, MoveWindow) \
  X(kUser32, PeekMessageA) \
  X(kUser32, PostMessageA) \
  X(kUser32, PostQuitMessage) \
  X(kUser32, RedrawWindow) \
  X(kUser32, RegisterClassA) \
  X(kUser32, SendDlgItemMessageA) \
  X(kUser32, SendMessageA) \
  X(kUser32, SendMessageTimeoutA) \
  X(kUser32, SetDlgItemTextA) \
  X(kUser32, SetFocus) \
  X(kUser32, SetForegroundWindow) \
  X(kUser32, SetWindowLongA) \
  X(kUser32, SetWindowPos) \
  X(kUser32, SetWindowTextA) \
  X(kUser32, ShowWindow) \
  X(kUser32, TranslateMessage) \
  X(kUser32, UpdateWindow) \
  X(kGdi32, AddFontResourceA) \
  X(kGdi32, BitBlt) \
  X(kGdi32, CreateCompatibleBitmap) \
  X(kGdi32, CreateCompatibleDC) \
  X(kGdi32, CreateDIBPatternBrushPt) \
  X(kGdi32, CreateFontIndirectA) \
  X(kGdi32, CreateHalftonePalette) \
  X(kGdi32, CreatePalette) \
  X(kGdi32, CreateSolidBrush) \
  X(kGdi32, DeleteDC) \
  X(kGdi32, DeleteObject) \
  X(kGdi32, ExtTextOutA) \
  X(kGdi32, GetDeviceCaps) \
  X(kGdi32, GetSystemPaletteEntries) \
  X(kGdi32, RealizePalette) \
  X(kGdi32, RemoveFontResourceA) \
  X(kGdi32, SelectObject) \
  X(kGdi32, SelectPalette) \
  X(kGdi32, SetBkColor) \
  X(kGdi32, SetBkMode) \
  X(kGdi32, SetBrushOrgEx) \
  X(kGdi32, SetStretchBltMode) \
  X(kGdi32, SetTextColor) \
  X(kGdi32, StretchDIBits) \
  X(kAdvapi32, AdjustTokenPrivileges) \
  X(kAdvapi32, LookupPrivilegeValueA) \
  X(kAdvapi32, OpenProcessToken) \
  X(kAdvapi32, RegCloseKey) \
  X(kAdvapi32, RegCreateKeyExA) \
  X(kAdvapi32, RegDeleteKeyA) \
  X(kAdvapi32, RegDeleteValueA) \
  X(kAdvapi32, RegEnumKeyExA) \
  X(kAdvapi32, RegOpenKeyExA) \
  X(kAdvapi32, RegQueryValueExA) \
  X(kAdvapi32, RegSetValueExA) \
  X(kShell32, SHBrowseForFolderA) \
  X(kShell32, SHGetMalloc) \
  X(kShell32, SHGetPathFromIDListA) \
  X(kShell32, SHGetSpecialFolderLocation) \
  X(kShell32, ShellExecuteA) \
  X(kOle32, CoCreateInstance) \
  X(kOle32, CoTaskMemFree) \
  X(kOle32, OleInitialize) \
  X(kOle32, OleUninitialize) \
  X(kComctl32, InitCommonControls) \
  X(kVersion, GetFileVersionInfoA) \
  X(kVersion, GetFileVersionInfoSizeA) \
  X(kVersion, VerFindFileA) \
  X(kVersion, VerQueryValueA)

#define VIZODIZ_DECLARE_SYSTEM_FUNCTION(library, name) extern decltype(&::name) name;
VIZODIZ_SYSTEM_FUNCTIONS(VIZODIZ_DECLARE_SYSTEM_FUNCTION)
#undef VIZODIZ_DECLARE_SYSTEM_FUNCTION

}  // namespace plat
