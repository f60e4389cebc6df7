/*
 * Builds yes/no questions, information notices and status lines from string group 7 of the active
 * language and shows them through ShowMessage.
 */
#include "package/messages.h"

#include "common/format.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "package/settings.h"
#include "platform/ui.h"

bool AskAndNotify(int question, int notice) {
  const char* q = GetString(7, question);
  // Any answer other than kIdYes returns false here, so the notice is never shown after No.
  if (*q && ShowMessage(q, plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) return false;
  if (notice != 0 && *GetString(7, notice)) ShowMessage(GetString(7, notice), plat::kMbOk | plat::kMbIconInformation);
  return true;
}

void FormatStatusText(char* destination, size_t capacity, int index) {
  FormatWithText(destination, capacity, GetString(7, index), g_text.statusSubject);
}
