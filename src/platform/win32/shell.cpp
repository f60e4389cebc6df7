
/*
 * Wraps two shell services: a folder picker that starts at a given folder and hands back the
 * chosen file-system path, and the saving of a shortcut file through the shell link COM object.
 * The picker passes its starting folder to BrowseCallback through the dialog's lParam, and the
 * callback keeps OK disabled unless the selection has a file-system path. WriteShellLink needs COM
 * started on the thread (OleStart) and returns the HRESULT of the step that decided the outcome.
 */
#include "platform/shell.h"
#include "platform/win32/system_functions.h"

namespace plat {

namespace {

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    const char* initial = reinterpret_cast<const char*>(data);
    // Entering the folder tests that it exists, and leaves it as the process's current folder; an
    // empty or unreachable start keeps the dialog's default selection with OK disabled.
    bool enterable = initial[0] && SetCurrentDirectoryA(initial);
    if (enterable) SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, data);
    SendMessageA(dialog, BFFM_ENABLEOK, 0, enterable ? 1 : 0);
  } else if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH];
    // Items with no file-system path leave OK disabled.
    bool usable = lParam && SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), path) && path[0];
    SendMessageA(dialog, BFFM_ENABLEOK, 0, usable ? 1 : 0);
  }
  return 0;
}

}  // namespace

bool BrowseForFolderDialog(WindowHandle owner, const char* title, char* path) {
  IMalloc* allocator = nullptr;
  // The shell allocator frees the item list the dialog returns.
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
  // On cancel, or a choice with no path, path gets the starting folder back, so the caller's text
  // is unchanged; path must hold MAX_PATH bytes.
  if (!chosen) lstrcpynA(path, initial, MAX_PATH);
  allocator->Release();
  return chosen;
}

namespace {

// The shell link object and its two interfaces, by their fixed identifiers.
const CLSID kClsidShellLink = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidShellLinkA = {0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID kIidPersistFile = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

}  // namespace

int32_t WriteShellLink(const ShellLink& link, const char* path, char* savedPath) {
  savedPath[0] = 0;
  IShellLinkA* shellLink = nullptr;
  HRESULT result = CoCreateInstance(kClsidShellLink, nullptr, CLSCTX_INPROC_SERVER, kIidShellLinkA,
                                    reinterpret_cast<void**>(&shellLink));
  // A success with no object still fails, as E_FAIL.
  if (FAILED(result) || !shellLink) return FAILED(result) ? result : E_FAIL;
  // SetPath gives S_FALSE for a target that does not exist yet: the link is still made.
  shellLink->SetPath(link.target);
  if (link.workingFolder[0]) shellLink->SetWorkingDirectory(link.workingFolder);
  if (link.arguments[0]) shellLink->SetArguments(link.arguments);
  if (link.iconFile) shellLink->SetIconLocation(link.iconFile, link.iconIndex);
  shellLink->SetShowCmd(link.showCommand);

  IPersistFile* file = nullptr;
  result = shellLink->QueryInterface(kIidPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(result) && file) {
    WCHAR widePath[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) == 0) {
      result = E_INVALIDARG;
    } else {
      // TRUE makes the saved file the object's current file, so GetCurFile below returns the name
      // actually written; savedPath stays empty if that fails.
      result = file->Save(widePath, TRUE);
      LPOLESTR current = nullptr;
      if (SUCCEEDED(result) && file->GetCurFile(&current) == S_OK && current) {
        if (WideCharToMultiByte(CP_ACP, 0, current, -1, savedPath, MAX_PATH, nullptr, nullptr) == 0) savedPath[0] = 0;
      }
      if (current) CoTaskMemFree(current);
    }
    file->Release();
  } else if (SUCCEEDED(result)) {
    result = E_NOINTERFACE;
  }
  shellLink->Release();
  return result;
}

}  // namespace plat
