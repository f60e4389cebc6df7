/*
 * Answers every message box without showing it: QuietMessage returns the default button
 * DefaultAnswer picks and logs the text, with the answer for questions, when the install log is
 * open. Progress and button-bar calls do nothing, and QuietPump dispatches only the messages
 * already queued. UseQuietPort installs a static table of these functions through SetUserPort.
 */
#include "startup/quiet_port.h"

#include "common/user_port.h"
#include "install/install_log.h"
#include "platform/ui.h"
#include "platform/windows.h"

namespace {

constexpr int kIdAbort = 3;
constexpr int kIdIgnore = 5;

const char* AnswerName(int answer) {
  switch (answer) {
    case plat::kIdCancel: return "Cancel";
    case plat::kIdYes: return "Yes";
    case plat::kIdNo: return "No";
    case plat::kIdRetry: return "Retry";
    case kIdAbort: return "Abort";
    case kIdIgnore: return "Ignore";
    default: return "OK";
  }
}

int QuietMessage(const char* text, uint32_t type) {
  int answer = DefaultAnswer(type);
  if (InstallLogOpen()) {
    // The low nibble of type is the button set, so any set other than OK alone counts as a
    // question.
    bool question = (type & 0xF) != plat::kMbOk;
    LogLine({question ? "question \"" : "message \"", text, question ? "\": " : "\"", question ? AnswerName(answer) : nullptr});
  }
  return answer;
}

void QuietProgress(uint32_t) {}
void QuietProgressFile(const char*) {}

// There is no window of the installer's own; what other windows of the thread (the system's
// hidden ones) were sent is handed on, without waiting for more.
void QuietPump(bool) {
  plat::Message message;
  while (plat::PeekForMessage(&message, plat::kPmRemove)) {
    plat::TranslateKeys(&message);
    plat::DispatchToWindow(&message);
  }
}

void QuietButtonBar(bool) {}

}  // namespace

int DefaultAnswer(uint32_t type) {
  static const int kButtons[][3] = {
      {plat::kIdOk, 0, 0},                         // MB_OK
      {plat::kIdOk, plat::kIdCancel, 0},           // MB_OKCANCEL
      {kIdAbort, plat::kIdRetry, kIdIgnore},       // MB_ABORTRETRYIGNORE
      {plat::kIdYes, plat::kIdNo, plat::kIdCancel},  // MB_YESNOCANCEL
      {plat::kIdYes, plat::kIdNo, 0},              // MB_YESNO
      {plat::kIdRetry, plat::kIdCancel, 0},        // MB_RETRYCANCEL
  };
  uint32_t buttons = type & 0xF;
  // A button set beyond the table's six rows answers OK.
  if (buttons >= sizeof kButtons / sizeof kButtons[0]) return plat::kIdOk;
  // Bits 8 to 11 pick the default column: 0x103 (yes-no-cancel, second default) gives row 3,
  // column 1, kIdNo.
  uint32_t chosen = (type >> 8) & 0xF;
  // A default past the row's buttons falls back to the first: yes-no with the third default hits a
  // zero cell and answers Yes.
  if (chosen > 2 || kButtons[buttons][chosen] == 0) chosen = 0;
  return kButtons[buttons][chosen];
}

void UseQuietPort() {
  static const UserPort kQuietPort = {QuietMessage, QuietProgress, QuietProgressFile, QuietPump, QuietButtonBar, nullptr, nullptr};
  SetUserPort(&kQuietPort);
}
