
#include "platform/shell.h"
#include "platform/win32/system_functions.h"

namespace plat {

namespace {

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    const char* initial = reinterpret_cast<const char*>(data);
    bool enterable = initial[0] && SetCurrentDirectoryA(initial);
    if (enterable) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    SendMessageA(dialog, BFFM_ENABLEOK, 0, enterable ? 1 : 0);
  } else if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH];
    bool usable = lParam && SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path) && path[0];
    SendMessageA(dialog, BFFM_ENABLEOK, 0, usable ? 1 : 0);
  }
  return 0;
}

}  // namespace

bool BrowseForFolderDialog(WindowHandle owner, const char* title, char* path) {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator)) || !allocator) return false;
  // The initial folder is kept apart: the dialog writes the display name into path.
  char initial[MAX_PATH];
  lstrcpynA(initial, path, MAX_PATH);
  BROWSEINFOA info = {};
  info.hwndOwner = static_cast<HWND>(owner);
  info.pidlRoot = nullptr;
  info.pszDisplayName = path;
  info.lpszTitle = title;
  info.ulFlags = BIF_NEWDIALOGSTYLE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(initial);
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  bool chosen = false;
  if (item) {
    char picked[MAX_PATH];
    if (SHGetPathFromIDListA(item, picked) && picked[0]) {
      lstrcpynA(path, picked, MAX_PATH);
      chosen = true;
    }
    allocator->Free(item);
  }
  if (!chosen) lstrcpynA(path, initial, MAX_PATH);
  allocator->Release();
  return chosen;
}

}  // namespace plat
