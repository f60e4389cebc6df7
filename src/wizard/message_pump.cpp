/*
 * Runs the wizard's message loop. WizardPumpMessages reads messages until the queue is empty and
 * offers each one to the wizard's dialog windows before translating and dispatching it. A quit
 * message sets the cancel page result. WizardEnableButtonBar enables or disables the button bar as
 * one window.
 */
#include "wizard/message_pump.h"

#include "common/run_state.h"
#include "platform/windows.h"
#include "wizard/wizard_state.h"

using namespace plat;

static bool OfferToDialogs(Message* message) {
  WindowHandle dialogs[] = {g_wizard.frame, g_wizard.pageArea, g_wizard.buttonBar, g_wizard.banner,
                            g_wizard.sidePanel};
  for (WindowHandle dialog : dialogs)
    if (dialog && HandleDialogMessage(dialog, message)) return true;
  return false;
}

void WizardPumpMessages(bool wait) {
  Message message;
  // Without wait, an empty queue returns at once; with wait, WaitForMessage blocks for the first
  // message.
  if (!wait && !PeekForMessage(&message, kPmNoRemove)) return;
  for (;;) {
    int got = WaitForMessage(&message);
    if (got < 0) return;  // the queue cannot be read: nothing to wait for
    if (got == 0) {
      g_run.pageResult = kPageResultCancel;
      wait = false;
    } else if (!OfferToDialogs(&message)) {
      TranslateKeys(&message);
      DispatchToWindow(&message);
    }
    if (g_run.pageResult != kPageResultNone) wait = false;
    // The loop ends as soon as the queue is empty, so it sleeps only for the first message.
    if (!PeekForMessage(&message, kPmNoRemove)) return;
  }
}

void WizardEnableButtonBar(bool enable) {
  if (g_wizard.buttonBar) EnableInput(g_wizard.buttonBar, enable);
}
