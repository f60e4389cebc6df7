// The welcome, information, licence, confirmation and closing pages.
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/prechecks.h"
#include "package/settings.h"
#include "platform/ui.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/message_box.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

// Radio buttons of the licence page. Choosing accept enables Next, and choosing refuse disables
// it.
constexpr int kAcceptLicence = 1002;
constexpr int kRefuseLicence = 1003;

// A control of the button bar, or null when there is no bar. FocusOn ignores null, so the two can
// be chained.
WindowHandle Button(int id) { return g_wizard.buttonBar ? DialogItem(g_wizard.buttonBar, id) : nullptr; }

void FocusOn(WindowHandle control) {
  if (control) SetFocusTo(control);
}

// Only the low word of the window style holds the button style bits that kBmSetStyle takes.
uint32_t ButtonStyle(WindowHandle button) { return static_cast<uint32_t>(WindowLong(button, kGwlStyle)) & 0xFFFF; }

int CommandId(uintptr_t wParam) { return static_cast<int>(LowWord(wParam)); }

}  // namespace

// The closing page's text, shown after the wizard has finished or was cancelled.
const char kClosingText[] =
    "Thank you for using this setup program.\r\n\r\n"
    "The wizard has finished and can now be closed.";

intptr_t VZ_WINAPI WelcomePageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    FocusOn(Button(kIdNext));
    // Returning 0 keeps the focus set just above instead of letting the dialog choose one.
    return 0;
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}

intptr_t VZ_WINAPI InformationPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    const char* caption = GetString(kPageInformation, 3);
    // Only a non-empty string (information page, 3) replaces Next's caption.
    if (caption[0]) SetMarkupText(Button(kIdNext), caption);
    FocusOn(Button(kIdNext));
    return 0;
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}

intptr_t VZ_WINAPI LicencePageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    // Next is left out until the licence is accepted. CheckRadio preselects refuse (1003) in the
    // range 1002 to 1003.
    SetUpPage(page, kButtonBack | kButtonCancel);
    CheckRadio(page, kAcceptLicence, kRefuseLicence, kRefuseLicence);
    FocusOn(Button(::kIdCancel));
    return 0;
  }
  if (message == kWmCommand) {
    int id = CommandId(wParam);
    if (id == kAcceptLicence || id == kRefuseLicence) {
      // Next is cleared from the page's current mask and added back only for accept. With
      // Back|Cancel, accept gives Back|Next|Cancel and refuse gives Back|Cancel again.
      uint32_t mask = g_wizard.buttonMask & ~kButtonNext;
      if (id == kAcceptLicence) mask |= kButtonNext;
      EnableButtons(mask);
      return 1;
    }
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}

intptr_t VZ_WINAPI ConfirmPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonBack | kButtonNext | kButtonCancel);
    char folder[kMaxPath];
    // The trailing backslash is stripped before the folder is put into the confirmation text
    // (confirmation page, 3), which must fit in 1024 bytes.
    CopyText(folder, g_text.installFolder, sizeof folder);
    StripBackslash(folder);
    char text[1024];
    FormatWithText(text, sizeof text, GetString(kPageConfirmation, 3), folder);
    SetItemMarkup(page, 1001, text);
    SetButtonCaption(2, 3);
    FocusOn(Button(kIdNext));
    return 0;
  }
  // When the prechecks found a read-only warning, Next asks message 7 first, and No vetoes the
  // command so the page stays. An empty message skips the question.
  if (message == kWmCommand && CommandId(wParam) == kIdNext && g_prechecks.readOnlyWarning) {
    const char* question = GetString(kGroupMessages, 7);
    if (question[0] && ShowMessage(question, kMbYesNo | kMbIconQuestion) == kIdNo) return VetoCommand(page);
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}

intptr_t VZ_WINAPI ClosingPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonCancel | kButtonCancelAtOnce);
    WindowHandle back = Button(kIdBack), next = Button(kIdNext), cancel = Button(::kIdCancel);
    if (back) ShowWindowAs(back, kSwHide);
    // Enter presses Cancel: the default-button style moves from Next to Cancel.
    if (next) {
      ShowWindowAs(next, kSwHide);
      // The final argument 1 makes the button redraw with its new style.
      SendMessageTo(next, kBmSetStyle, ButtonStyle(next) & ~kBsDefPushButton, 1);
    }
    if (cancel) SendMessageTo(cancel, kBmSetStyle, ButtonStyle(cancel) | kBsDefPushButton, 1);
    SetMarkupText(DialogItem(page, kIdClosingText), kClosingText);
    FocusOn(cancel);
    return 0;
  }
  // Both Next and Cancel end the closing page with the cancel result. RunPageSequence treats that
  // result on the closing page as the end of the wizard.
  if (message == kWmCommand && (CommandId(wParam) == kIdNext || CommandId(wParam) == ::kIdCancel)) {
    g_run.pageResult = kPageResultCancel;
    return VetoCommand(page);
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}
