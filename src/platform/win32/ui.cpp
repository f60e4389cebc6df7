#include <windows.h>

#include "platform/ui.h"

namespace plat {

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, type);
}

void DispatchPendingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace plat
