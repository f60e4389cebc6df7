// The wizard's side of the user port: message boxes owned by the wizard, its progress display
// and its message pump.
#pragma once
#include <stdint.h>

#include "common/user_port.h"
#include "package/messages.h"

// MessageBoxA with the installer's caption (string 7, 0), owned by the wizard when it exists.
int WizardShowMessage(const char* text, uint32_t type);

// Makes the wizard the user port.
void UseWizardPort();
