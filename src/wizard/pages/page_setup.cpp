/*
 * Holds the set-up that every wizard page shares and the mapping from page type to page procedure.
 * SetUpPage records the page as the current page area and clears the link table before any text is
 * set. It then writes the window captions and the page's texts from the string group of
 * currentPage and sets the three button captions. Last it enables the buttons through
 * EnableButtons, which stores the mask even when no button bar exists.
 */
#include <string.h>

#include "common/bytes.h"
#include "package/format.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "platform/system.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/link_table.h"
#include "wizard/main_window.h"
#include "wizard/markup_text.h"
#include "wizard/pages/pages.h"
#include "wizard/sequencer.h"
#include "wizard/wizard_state.h"

using namespace plat;

static bool Previewing() { return g_package.previewPage != preview::kWholeSequence; }

// A missing control gives a null handle, and SetMarkupText does nothing with it.
void SetItemMarkup(WindowHandle page, int id, const char* text) { SetMarkupText(DialogItem(page, id), text); }

void EnableButtons(uint32_t mask) {
  g_wizard.buttonMask = mask;
  if (!g_wizard.buttonBar) return;
  EnableInput(DialogItem(g_wizard.buttonBar, kIdBack), (mask & kButtonBack) != 0);
  EnableInput(DialogItem(g_wizard.buttonBar, kIdNext), (mask & kButtonNext) != 0);
  EnableInput(DialogItem(g_wizard.buttonBar, kIdCancel), (mask & kButtonCancel) != 0);
}

void SetButtonCaption(int which, int index) {
  // Any value of which other than 1, 2 or 4 does nothing.
  int id = which == 1 ? kIdBack : which == 2 ? kIdNext : which == 4 ? kIdCancel : 0;
  if (!id || !g_wizard.buttonBar) return;
  SetMarkupText(DialogItem(g_wizard.buttonBar, id), GetString(kGroupButtons, index));
}

void SetUpPage(WindowHandle page, uint32_t mask) {
  g_wizard.pageArea = page;
  // Cleared first so that the links of the texts set below are the only ones left.
  ClearLinkTable();
  int t = g_wizard.currentPage;
  const char* caption = GetString(kGroupMessages, 0);
  if (g_wizard.mainWindow) SetText(g_wizard.mainWindow, caption);
  const char* title = GetString(t, 0);
  const LanguageBlock* language = ActiveLanguageBlock();
  bool titlesInCaptions = language && (language->flags2 & language_flag2::kTitlesInCaptions);
  if (title[0]) {
    // In background mode the frame gets the title or the general caption; otherwise the main
    // window gets the two joined, but only when the language asks for titles in captions.
    if (BackgroundMode()) {
      if (g_wizard.frame) SetText(g_wizard.frame, titlesInCaptions ? title : caption);
    } else if (titlesInCaptions && g_wizard.mainWindow) {
      // The caption, " - " and the page title, cut to what a window title reasonably holds.
      char joined[512];
      size_t n = strlen(caption);
      // n is capped at 508 so that " - " and the terminator fit, and m takes what is left less one
      // byte: a 600-byte caption gives n 508, then 511 after the separator, and m 0.
      if (n > sizeof joined - 4) n = sizeof joined - 4;
      memcpy(joined, caption, n);
      memcpy(joined + n, " - ", 3);
      n += 3;
      size_t m = strlen(title);
      if (m > sizeof joined - 1 - n) m = sizeof joined - 1 - n;
      memcpy(joined + n, title, m);
      joined[n + m] = 0;
      SetText(g_wizard.mainWindow, joined);
    }
  }
  // Strings 2 to 5 of the page's group go to controls 1000 to 1003.
  for (int i = 2; i <= 5; ++i) SetItemMarkup(page, 998 + i, GetString(t, i));
  // Back, Next and Cancel take button strings 0, 1 and 2.
  SetButtonCaption(1, 0);
  SetButtonCaption(2, 1);
  SetButtonCaption(4, 2);
  // Back is offered only when a page before this one can be shown: the first page shown has
  // none, even when entries that are no pages come before it.
  int32_t position = PageShownBefore(g_wizard.pagePosition) ? g_wizard.pagePosition : 0;
  EnableButtons(PageButtonMask(mask, Previewing(), position));
}

plat::DialogProc PageProcedure(int pageType) {
  switch (pageType) {
    case kPageWelcome: return WelcomePageProc;
    case kPageInformation: return InformationPageProc;
    case kPageLicence: return LicencePageProc;
    case kPageFolder: return FolderPageProc;
    case kPageConfirmation: return ConfirmPageProc;
    case kPageProgress: return ProgressPageProc;
    case kPageFinish: return FinishPageProc;
    case kPageLanguage: return LanguagePageProc;
    case kPageClosing: return ClosingPageProc;
    // 7 to 9 are no pages.
    default: return nullptr;
  }
}
