#include "wizard/message_box.h"

#include "package/settings.h"
#include "platform/ui.h"
#include "wizard/message_pump.h"
#include "wizard/progress.h"
#include "wizard/wizard_state.h"

int WizardShowMessage(const char* text, uint32_t type) {
  // Owned by the wizard frame, or the main window before the frame exists, so the box is modal
  // to the wizard; before any window exists it has no owner.
  plat::WindowHandle owner = g_wizard.frame ? g_wizard.frame : g_wizard.mainWindow;
  return plat::ShowMessageBox(owner, text, GetString(7, 0), type);
}

void UseWizardPort() {
  static const UserPort kWizardPort = {WizardShowMessage, WizardSetProgress, WizardSetProgressFile,
                                       WizardPumpMessages, WizardEnableButtonBar, WizardShowInstallPhase, nullptr};
  SetUserPort(&kWizardPort);
}
