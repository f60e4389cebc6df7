#include "wizard/message_box.h"

#include "common/format.h"
#include "package/settings.h"
#include "startup/run_state.h"

int ShowMessage(const char* text, uint32_t type) {
  // The wizard's windows are not part of this build yet: messages have no owner.
  return plat::ShowMessageBox(nullptr, text, GetString(7, 0), type);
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
