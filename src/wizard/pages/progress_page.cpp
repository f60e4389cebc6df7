// The progress page. It shows the page's texts; the installation it drives is not part of
// this build, so Next simply goes on to the page after it.
#include "wizard/frame.h"
#include "wizard/markup_text.h"
#include "wizard/layout.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"

using namespace plat;

intptr_t VZ_WINAPI ProgressPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    if (g_wizard.buttonBar)
      if (WindowHandle next = DialogItem(g_wizard.buttonBar, kIdNext)) SetFocusTo(next);
    return 0;
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}
