// Keeps the installer's windows responsive: the wizard's message loop and the pump that long
// operations call between their steps.
#pragma once
#include "common/user_port.h"

// Processes window messages until the queue is empty; with wait, first sleeps until one
// arrives. A quit message ends the current page (page result 2). Dialog keys go to the
// wizard's dialogs: the frame, the page, the button bar, the banner and the side panel.
void WizardPumpMessages(bool wait);

// Enables or disables the wizard's button bar as a whole (its buttons keep their own states);
// nothing happens while the wizard has no button bar.
void WizardEnableButtonBar(bool enable);
