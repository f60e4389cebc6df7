/*
 * Holds the single wizard state; ResetWizard clears it to no windows and no page.
 */
#include "wizard/wizard_state.h"

#include <string.h>

WizardState g_wizard;

void ResetWizard() {
  memset(&g_wizard, 0, sizeof g_wizard);
  g_wizard.currentPage = -1;
}
