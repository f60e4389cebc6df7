#include "wizard/sequencer.h"

#include <string.h>

#include "common/bytes.h"
#include "common/run_state.h"
#include "install/install_loop.h"
#include "install/install_state.h"
#include "install/prepare_installation.h"
#include "package/format.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "platform/drawing.h"
#include "platform/system.h"
#include "system/post_install.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/message_pump.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

const uint8_t* PageRecordOf(int pageType) {
  if (pageType < 0 || pageType >= kPageTypeCount) return nullptr;
  return g_package.header.pageRecords[pageType];
}

const uint8_t* PageOrder() {
  const LanguageBlock* language = ActiveLanguageBlock();
  return language ? language->pageOrder : nullptr;
}

// The entry at a position of the page order; the end for a position outside it.
int EntryAt(int32_t position) {
  const uint8_t* order = PageOrder();
  if (!order || position < 0 || position >= static_cast<int32_t>(sizeof(LanguageBlock::pageOrder)))
    return kPageOrderEnd;
  return order[position];
}

ColorRef OrDefault(uint32_t colour, int systemIndex) {
  return colour == kDefaultColour ? SystemColor(systemIndex) : colour;
}

void Place(WindowHandle window, const Rect& r) {
  SetWindowPosition(window, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), kSwpNoZOrder);
}

}  // namespace

void ShowPageTitles() {
  if (!g_wizard.banner) return;
  int t = g_wizard.currentPage;
  const char* title = GetString(t, 0);
  if (title[0] != '<') {
    // Shown bold: "<b>", the title and "</b>", cut to the buffer.
    char bold[1024];
    size_t n = strlen(title);
    if (n > sizeof bold - 8) n = sizeof bold - 8;
    memcpy(bold, "<b>", 3);
    memcpy(bold + 3, title, n);
    memcpy(bold + 3 + n, "</b>", 5);
    SetMarkupText(DialogItem(g_wizard.banner, kIdPageTitle), bold);
  } else {
    SetMarkupText(DialogItem(g_wizard.banner, kIdPageTitle), title);
  }
  SetMarkupText(DialogItem(g_wizard.banner, kIdPageSubtitle), GetString(t, 1));
}

namespace {

void ShowBanner(const uint8_t* record, const WizardSize& wizard) {
  if (g_wizard.bannerBrush) {
    DeleteGdiObject(g_wizard.bannerBrush);
    g_wizard.bannerBrush = nullptr;
  }
  if (!g_wizard.banner) return;
  DestroyChildren(g_wizard.banner);
  int32_t height = record ? static_cast<int32_t>(ReadU32(record + page::kBannerHeight)) : 0;
  if (height == 0) {
    ShowWindowAs(g_wizard.banner, kSwHide);
    return;
  }
  uint32_t colour = ReadU32(record + page::kBannerColour);
  g_wizard.bannerBrush = NewSolidBrush(OrDefault(colour, kColorBtnFace));
  CreateControls(g_wizard.banner, ReadU16(record + page::kBannerControlCount),
                 record + ReadU32(record + page::kBannerControls), colour, kDefaultColour);
  ShowPageTitles();
  PageSize size{static_cast<int32_t>(ReadU32(record + page::kSidePanelWidth)), height};
  Place(g_wizard.banner, BannerRect(wizard, size));
  ShowWindowAs(g_wizard.banner, kSwShow);
  UpdateNow(g_wizard.banner);
}

void ShowSidePanel(const uint8_t* record, const WizardSize& wizard) {
  if (g_wizard.sidePanelBrush) {
    DeleteGdiObject(g_wizard.sidePanelBrush);
    g_wizard.sidePanelBrush = nullptr;
  }
  if (!g_wizard.sidePanel) return;
  int32_t width = record ? static_cast<int32_t>(ReadU32(record + page::kSidePanelWidth)) : 0;
  if (width == 0) {
    ShowWindowAs(g_wizard.sidePanel, kSwHide);
    return;
  }
  g_wizard.sidePanelBrush = NewSolidBrush(OrDefault(ReadU32(record + page::kSidePanelColour), kColorBtnFace));
  PageSize size{width, static_cast<int32_t>(ReadU32(record + page::kBannerHeight))};
  Place(g_wizard.sidePanel, SidePanelRect(wizard, size));
  ShowWindowAs(g_wizard.sidePanel, kSwShow);
  UpdateNow(g_wizard.sidePanel);
}

}  // namespace

bool PageCanBeShown(int pageType) { return PageRecordOf(pageType) && PageProcedure(pageType); }

bool PageShownBefore(int32_t position) {
  for (int32_t i = 0; i < position; ++i)
    if (EntryAt(i) != kPageOrderEnd && PageCanBeShown(EntryAt(i))) return true;
  return false;
}

int32_t ShowPage(DialogProc procedure) {
  const uint8_t* record = PageRecordOf(g_wizard.currentPage);
  g_wizard.pageRecord = record;
  WizardSize wizard = CurrentWizardSize();
  ShowBanner(record, wizard);
  ShowSidePanel(record, wizard);
  if (g_wizard.banner && IsVisible(g_wizard.banner)) InvalidateWindow(g_wizard.banner, true);
  if (g_wizard.sidePanel && IsVisible(g_wizard.sidePanel)) InvalidateWindow(g_wizard.sidePanel, true);

  g_run.pageResult = kPageResultNone;
  WindowHandle page = CreateDialogFromTemplate(g_startup.instance, kTemplatePageArea, g_wizard.frame, procedure, 0);
  if (!page) return kPageResultCancel;
  // While the installation runs, one entry is installed between two turns of the message loop;
  // otherwise the page waits for the user.
  bool drawn = false;
  while (g_run.pageResult == kPageResultNone) {
    PumpMessages(!g_install.installing);
    if (g_run.pageResult != kPageResultNone || !g_install.installing) continue;
    if (!drawn) {
      RedrawWithFlags(page, kRdwUpdateNow | kRdwAllChildren);  // the page is drawn before the first file
      drawn = true;
    }
    // An installation the user cancelled meanwhile was ended by the cancel itself: there is
    // nothing to finish, and the finish page must not report it as a success.
    if (!InstallStep() && g_install.installing && FinishInstallation()) JumpToPage(kPageFinish);
  }
  DestroyWindowAndChildren(page);
  if (g_wizard.pageArea == page) g_wizard.pageArea = nullptr;
  return g_run.pageResult != kPageResultNone ? g_run.pageResult : kPageResultCancel;
}

int JumpToPage(int pageType) {
  for (int32_t i = 0; EntryAt(i) != kPageOrderEnd; ++i) {
    if (EntryAt(i) == pageType) {
      g_wizard.pagePosition = i - 1;
      g_run.pageResult = kPageResultNext;
      return 0;
    }
  }
  return 255;
}

void InstallWithoutPage() {
  if (!PrepareInstallation()) return;
  while (InstallStep()) {
    // Every message that came meanwhile is handled; a quit message is taken off and ignored.
    Message message;
    while (PeekForMessage(&message, kPmNoRemove)) {
      int got = WaitForMessage(&message);
      if (got < 0) break;
      if (got == 0) continue;
      TranslateKeys(&message);
      DispatchToWindow(&message);
    }
  }
  FinishInstallation();  // the sequencer is already on its way to the finish page
}

void RunPageSequence() {
  bool previewing = g_package.previewPage != preview::kWholeSequence;
  // A page type without a page record or page procedure is passed over in the direction the
  // user was going; Back at the first page turns forward again.
  bool forward = true;
  for (;;) {
    int type = previewing ? g_package.previewPage : EntryAt(g_wizard.pagePosition);
    if (!previewing && type == kPageOrderEnd) {
      g_wizard.currentPage = -1;
      return;
    }
    if (!PageCanBeShown(type)) {
      if (previewing) {
        g_wizard.currentPage = -1;
        return;
      }
      if (!forward && g_wizard.pagePosition == 0) forward = true;
      g_wizard.pagePosition += forward ? 1 : -1;
      // A page before the finish page is passed over like any other: reaching the finish page
      // by Next still installs without a progress page.
      if (forward && EntryAt(g_wizard.pagePosition) == kPageFinish) {
        const LanguageBlock* language = ActiveLanguageBlock();
        if (type != kPageProgress && language && (language->flags2 & language_flag2::kInstallBeforeFinish) &&
            g_run.installStatus == 0)
          InstallWithoutPage();
      }
      continue;
    }
    g_wizard.currentPage = type;
    int32_t result = ShowPage(PageProcedure(type));
    if (previewing) {
      g_wizard.currentPage = -1;
      return;
    }
    switch (result) {
      case kPageResultNext: {
        forward = true;
        ++g_wizard.pagePosition;
        int next = EntryAt(g_wizard.pagePosition);
        if (next == kPageOrderEnd) {
          g_wizard.currentPage = -1;
          return;
        }
        const LanguageBlock* language = ActiveLanguageBlock();
        if (next == kPageFinish && type != kPageProgress && language &&
            (language->flags2 & language_flag2::kInstallBeforeFinish) && g_run.installStatus == 0)
          InstallWithoutPage();
        break;
      }
      case kPageResultCancel:
        if (type == kPageClosing) {
          g_wizard.currentPage = -1;
          return;
        }
        forward = true;
        while (EntryAt(g_wizard.pagePosition) != kPageClosing && EntryAt(g_wizard.pagePosition) != kPageOrderEnd)
          ++g_wizard.pagePosition;
        if (EntryAt(g_wizard.pagePosition) == kPageOrderEnd) {
          // Every loaded page order ends with the closing page; without one the wizard ends.
          g_wizard.currentPage = -1;
          return;
        }
        break;
      case kPageResultBack:
        forward = false;
        if (g_wizard.pagePosition > 0) --g_wizard.pagePosition;
        else forward = true;
        break;
      default:
        break;
    }
  }
}
