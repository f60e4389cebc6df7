
/*
 * Shows a system message box; returns the pressed button's identifier, or zero on failure.
 */
#include "platform/ui.h"
#include "platform/win32/system_functions.h"

namespace plat {

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  return MessageBoxA(static_cast<HWND>(owner), text, caption, type);
}

}  // namespace plat
