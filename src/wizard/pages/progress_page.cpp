// The progress page: it starts the installation when it opens and shows its progress; the page
// display runs the installation loop between the window messages while it is shown.
#include "common/run_state.h"
#include "install/install_state.h"
#include "install/prepare_installation.h"
#include "package/format.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "system/post_install.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/markup_text.h"
#include "wizard/message_box.h"
#include "wizard/pages/pages.h"
#include "wizard/progress.h"
#include "wizard/sequencer.h"
#include "wizard/wizard_state.h"

using namespace plat;

intptr_t VZ_WINAPI ProgressPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Only a single-page preview differs: the page is shown without preparing or running an
  // installation, and Cancel gets the default handling.
  const bool previewing = g_package.previewPage != preview::kWholeSequence;
  if (message == kWmInitDialog) {
    PageAreaDialogProc(page, message, wParam, lParam);
    SetUpPage(page, kButtonCancel);
    InitProgress(page);
    SetButtonCaption(4, 5);
    if (g_wizard.buttonBar)
      if (WindowHandle cancel = DialogItem(g_wizard.buttonBar, ::kIdCancel)) SetFocusTo(cancel);
    if (!previewing) {
      // If preparation fails, the page ends as if Next were pressed and the sequence moves on.
      // Otherwise, when the installation starts by downloading, the phase texts switch to the
      // download ones.
      if (!PrepareInstallation()) g_run.pageResult = kPageResultNext;
      else if (g_install.downloadPhase) WizardShowInstallPhase(true);
    }
    return 1;
  }
  // Cancel is caught only outside a preview and while the installation allows cancelling.
  if (message == kWmCommand && LowWord(wParam) == ::kIdCancel && !previewing && !g_install.noCancel) {
    // The page result is set before the abort, so ShowPage's loop stops and does not finish the
    // aborted installation as a success.
    if (AskAndNotify(13, 15)) {
      g_run.pageResult = kPageResultCancel;
      AbortInstallation();
      g_run.cancelled = true;
    }
    // The command is vetoed on either answer, so the default handling never closes the page
    // itself.
    return VetoCommand(page);
  }
  // Unbinding on the final destroy keeps later progress calls away from the destroyed controls.
  if (message == kWmNcDestroy) EndProgress();
  return PageAreaDialogProc(page, message, wParam, lParam);
}
