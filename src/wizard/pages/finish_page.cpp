// The finish page: the outcome of the installation, with the package's finishing options on
// success and the reason on failure.
#include <initializer_list>

#include "common/format.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "system/post_install.h"
#include "system/programs.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/pages/pages.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

// Control ids of the optional open-documents button and run-at-end check box.
constexpr int kOpenDocumentsButton = 1014;
constexpr int kRunAtEndBox = 1015;

// A control's rectangle in the page's client coordinates.
bool PlaceOf(WindowHandle page, int id, Rect* r) {
  // False when the control is missing or either the rectangle or the conversion fails; r is then
  // not to be used.
  WindowHandle control = DialogItem(page, id);
  return control && WindowRect(control, r) && ScreenToClientRect(page, r);
}

void Move(WindowHandle page, int id, const Rect& r) {
  // A missing control is left alone.
  if (WindowHandle control = DialogItem(page, id))
    SetWindowPosition(control, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), kSwpNoZOrder);
}

void ShowSuccess(WindowHandle page, uint32_t languageFlags) {
  bool buttonShown = false;
  const char* openCaption = GetString(6, 6);
  WindowHandle button = DialogItem(page, kOpenDocumentsButton);
  // The button is shown only when the language flag allows it, its caption string (6, 6) is not
  // empty and the control exists.
  if ((languageFlags & language_flag::kOpenDocumentsButton) && openCaption[0] && button) {
    SetMarkupText(button, openCaption);
    ShowWindowAs(button, kSwShow);
    buttonShown = true;
  }
  const char* boxCaption = GetString(6, 7);
  WindowHandle box = DialogItem(page, kRunAtEndBox);
  // The box also needs no pending restart.
  if (g_run.restartState == kRestartNone && (languageFlags & language_flag::kRunAtEndBox) && boxCaption[0] && box) {
    SetMarkupText(box, boxCaption);
    ShowWindowAs(box, kSwShow);
    Rect boxRect, buttonRect;
    // When the button stayed hidden and string (6, 3) is empty, the box moves by MovedToTopOf
    // against the button's place, and texts 1001 and 1002 are replaced.
    if (!buttonShown && !GetString(6, 3)[0] && PlaceOf(page, kRunAtEndBox, &boxRect) &&
        PlaceOf(page, kOpenDocumentsButton, &buttonRect)) {
      Move(page, kRunAtEndBox, MovedToTopOf(boxRect, buttonRect));
      SetItemMarkup(page, 1001, GetString(6, 4));
      SetItemMarkup(page, 1002, "");
    }
  }
  SetItemMarkup(page, 1003, "");
  // Runs the programs due at the finish page, of every kind.
  RunProgramsAt(kMomentFinishPage, kRunAllKinds, true);
}

void ShowFailure(WindowHandle page) {
  Rect main, lowest;
  // The main text is stretched down to the lowest text's place, and 1001 and 1002 are hidden so it
  // can use their room.
  if (PlaceOf(page, 1000, &main) && PlaceOf(page, 1002, &lowest)) Move(page, 1000, StretchedDownTo(main, lowest));
  for (int id : {1001, 1002})
    if (WindowHandle control = DialogItem(page, id)) ShowWindowAs(control, kSwHide);
  // A cancelled run shows string (7, kStatusCancelled); any other failure puts the formatted
  // status into string (6, 5).
  if (g_run.installStatus == kStatusCancelled) {
    SetItemMarkup(page, 1000, GetString(7, kStatusCancelled));
  } else {
    char reason[1024], text[1024];
    FormatInstallStatus(reason, sizeof reason);
    FormatWithText(text, sizeof text, GetString(6, 5), reason);
    SetItemMarkup(page, 1000, text);
  }
  g_run.cancelled = true;  // no programs at the end of a failed run
}

}  // namespace

intptr_t VZ_WINAPI FinishPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    // The outcome is settled before installStatus is read below.
    SettleInstallOutcome();
    SetUpPage(page, kButtonNext | kButtonCancelAtOnce);
    SetItemMarkup(page, 1003, "");
    // Both optional controls start hidden; ShowSuccess shows only the ones that apply.
    for (int id : {kOpenDocumentsButton, kRunAtEndBox})
      if (WindowHandle control = DialogItem(page, id)) ShowWindowAs(control, kSwHide);
    // The box's check mark comes from g_run.runAtEnd.
    CheckButton(page, kRunAtEndBox, g_run.runAtEnd ? kBstChecked : 0);
    const LanguageBlock* language = ActiveLanguageBlock();
    // Status 0 is success; without an active language block no language flags are set.
    if (g_run.installStatus == 0)
      ShowSuccess(page, language ? language->flags : 0);
    else
      ShowFailure(page);
    if (g_wizard.buttonBar)
      if (WindowHandle next = DialogItem(g_wizard.buttonBar, kIdNext)) SetFocusTo(next);
    return 0;
  }
  if (message == kWmCommand) {
    int id = LowWord(wParam);
    // Next and Cancel alike set the cancel page result, which ends the page.
    if (id == kIdNext || id == ::kIdCancel) {
      g_run.pageResult = kPageResultCancel;
      return VetoCommand(page);
    }
    if (id == kOpenDocumentsButton) {
      // Runs only the documents chosen for the end, at once; the page stays.
      RunProgramsAt(kMomentChosenAtEnd, kRunDocumentsOnly, true);
      return VetoCommand(page);
    }
    if (id == kRunAtEndBox) {
      // The box's state is copied into g_run.runAtEnd on each click.
      g_run.runAtEnd = ButtonChecked(page, kRunAtEndBox) == kBstChecked;
      return VetoCommand(page);
    }
  }
  return PageAreaDialogProc(page, message, wParam, lParam);
}
