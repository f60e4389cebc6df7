#include "wizard/message_box.h"

#include "package/settings.h"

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
