// The language page: one radio button per language; choosing one switches the installer's
// language at once.
#include "common/run_state.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

constexpr int kFirstLanguageButton = 1021;
constexpr int kLastLanguageButton = 1036;

int LanguageCount() {
  int count = g_package.languageCount;
  int most = kLastLanguageButton - kFirstLanguageButton + 1;
  return count < 0 ? 0 : count > most ? most : count;
}

}  // namespace

intptr_t VZ_WINAPI LanguagePageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    for (int i = 0; i < LanguageCount(); ++i) {
      const char* name = g_package.languages[i].languageName;
      WindowHandle button = DialogItem(page, kFirstLanguageButton + i);
      if (button && name) SetMarkupText(button, name);
    }
    CheckRadio(page, kFirstLanguageButton, kLastLanguageButton, kFirstLanguageButton + g_run.activeLanguage);
    if (g_wizard.buttonBar)
      if (WindowHandle next = DialogItem(g_wizard.buttonBar, kIdNext)) SetFocusTo(next);
    return 0;
  }
  if (message == kWmCommand) {
    int id = static_cast<int>(LowWord(wParam));
    if (id >= kFirstLanguageButton && id <= kLastLanguageButton) {
      for (int i = 0; i < LanguageCount(); ++i) {
        if (ButtonChecked(page, kFirstLanguageButton + i) == kBstChecked) {
          ActivateLanguage(i);
          // The banner's title and subtitle are the page's texts too (set first: the page's
          // set-up then forgets their links, as it does when a page is shown).
          ShowPageTitles();
          SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
          break;
        }
      }
    }
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}
