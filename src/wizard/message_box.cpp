#include "wizard/message_box.h"

#include "common/format.h"
#include "package/settings.h"
#include "startup/run_state.h"
#include "wizard/wizard_state.h"

int ShowMessage(const char* text, uint32_t type) {
  // Owned by the wizard frame, or the main window before the frame exists, so the box is modal
  // to the wizard; before any window exists it has no owner.
  plat::WindowHandle owner = g_wizard.frame ? g_wizard.frame : g_wizard.mainWindow;
  return plat::ShowMessageBox(owner, text, GetString(7, 0), type);
}

bool AskAndNotify(int question, int notice) {
  const char* q = GetString(7, question);
  if (*q && ShowMessage(q, plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) return false;
  if (notice != 0 && *GetString(7, notice)) ShowMessage(GetString(7, notice), plat::kMbOk | plat::kMbIconInformation);
  return true;
}

void FormatStatusText(char* destination, size_t capacity, int index) {
  FormatWithText(destination, capacity, GetString(7, index), g_text.statusSubject);
}
