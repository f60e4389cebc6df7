#include "uninstall/uninstaller_program.h"

#include <string.h>

#include "common/user_port.h"
#include "package/format.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/windows.h"
#include "system/os_class.h"
#include "uninstall/log_reader.h"
#include "uninstall/uninstaller.h"

namespace {

// The progress window (dialog 109) and its controls.
constexpr uint16_t kProgressDialog = 109;
constexpr int kStepText = 1000;
constexpr int kItemText = 1001;
constexpr int kProgressBar = 1002;
// The question about one file of many (dialog 110): its text and its four buttons, in the order
// of EachOrAllAnswer. Closing it answers No.
constexpr uint16_t kEachOrAllDialog = 110;
constexpr int kQuestionText = 1000;
constexpr int kAnswerButtons[4] = {plat::kIdOkButton, 1003, 1004, 1005};

// The texts of record 4660 that the program itself shows.
constexpr int kTitleText = 0;
constexpr int kFirstStepText = 11;  // "Removing files...", the first step of the removal

// Each text the program keeps is cut to this length less one.
constexpr uint32_t kTextCapacity = 512;

// Said when the program cannot read its own texts: the removal decides what the log is worth.
constexpr char kFallbackTitle[] = "Uninstall";

struct ProgramState {
  char texts[uninstall_log::kTextCount][kTextCapacity];
  char path[1024];
  plat::WindowHandle window;  // the progress window; null until the removal first reports progress
  bool windowWanted;          // not silent
  bool windowFailed;
};

ProgramState g_program;

const char* Title() { return g_program.texts[kTitleText][0] ? g_program.texts[kTitleText] : kFallbackTitle; }

intptr_t VZ_WINAPI ProgressDialogProc(plat::WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  return message == plat::kWmInitDialog ? 1 : 0;
}

// The progress window appears when the removal starts (after the question), not before.
plat::WindowHandle ProgressWindow() {
  if (g_program.window || !g_program.windowWanted || g_program.windowFailed) return g_program.window;
  plat::WindowHandle window = plat::CreateDialogFromTemplate(nullptr, kProgressDialog, nullptr, ProgressDialogProc, 0);
  if (!window) {
    g_program.windowFailed = true;
    return nullptr;
  }
  plat::SetText(window, Title());
  plat::SetItemText(window, kStepText, g_program.texts[kFirstStepText]);
  plat::SetItemText(window, kItemText, "");
  plat::SendItemMessage(window, kProgressBar, plat::kPbmSetRange32, 0, 100);
  plat::ShowWindowAs(window, plat::kSwShow);
  plat::UpdateNow(window);
  g_program.window = window;
  return window;
}

int AskUser(const char* text, uint32_t type) {
  return plat::ShowMessageBox(g_program.window, text, Title(), type);
}

struct EachOrAllQuestion {
  const char* text;
  const char* const* labels;
};

intptr_t VZ_WINAPI EachOrAllDialogProc(plat::WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == plat::kWmInitDialog) {
    const EachOrAllQuestion* question = reinterpret_cast<const EachOrAllQuestion*>(lParam);
    plat::SetText(dialog, Title());
    plat::SetItemText(dialog, kQuestionText, question->text);
    for (int b = 0; b < 4; ++b) plat::SetItemText(dialog, kAnswerButtons[b], question->labels[b]);
    return 1;
  }
  if (message != plat::kWmCommand) return 0;
  int id = static_cast<int>(wParam & 0xFFFF);
  for (int b = 0; b < 4; ++b) {
    if (id == kAnswerButtons[b]) {
      plat::EndModalDialog(dialog, b);
      return 1;
    }
  }
  if (id == plat::kIdCancelButton) {
    plat::EndModalDialog(dialog, kAnswerNo);
    return 1;
  }
  return 0;
}

int AskEachOrAllUser(const char* text, const char* const labels[4]) {
  EachOrAllQuestion question = {text, labels};
  intptr_t answer = plat::RunModalDialog(nullptr, kEachOrAllDialog, g_program.window, EachOrAllDialogProc,
                                         reinterpret_cast<intptr_t>(&question));
  return answer >= kAnswerYes && answer <= kAnswerNoToAll ? static_cast<int>(answer) : kAnswerNo;
}

void ShowPercent(uint32_t percent) {
  if (plat::WindowHandle window = ProgressWindow())
    plat::SendItemMessage(window, kProgressBar, plat::kPbmSetPos, percent > 100 ? 100 : percent, 0);
}

// The removal names either one of its step texts (11 to 14) or the item it is removing: a
// step text goes to the step line, anything else to the item line.
void ShowItem(const char* item) {
  plat::WindowHandle window = ProgressWindow();
  if (!window) return;
  for (int t = kFirstStepText; t < kFirstStepText + 4; ++t) {
    if (strcmp(item, g_program.texts[t]) == 0) {
      plat::SetItemText(window, kStepText, item);
      plat::SetItemText(window, kItemText, "");
      return;
    }
  }
  plat::SetItemText(window, kItemText, item);
}

void LetMessagesThrough(bool wait) {
  plat::Message message;
  if (!wait && !plat::PeekForMessage(&message, plat::kPmNoRemove)) return;
  do {
    if (plat::WaitForMessage(&message) <= 0) return;
    if (g_program.window && plat::HandleDialogMessage(g_program.window, &message)) continue;
    plat::TranslateKeys(&message);
    plat::DispatchToWindow(&message);
  } while (plat::PeekForMessage(&message, plat::kPmNoRemove));
}

void NoButtonBar(bool) {}

const UserPort kProgramPort = {AskUser, ShowPercent, ShowItem, LetMessagesThrough, NoButtonBar, nullptr, AskEachOrAllUser};

// The texts the program shows, from its log (left empty when the log has none).
void TakeTexts(const UninstallLog& log) {
  for (uint32_t t = 0; t < uninstall_log::kTextCount; ++t) {
    LogText text;
    uint32_t n = GetLogText(log, t, &text) ? text.length : 0;
    if (n > kTextCapacity - 1) n = kTextCapacity - 1;
    if (n) memcpy(g_program.texts[t], text.bytes, n);
    g_program.texts[t][n] = 0;
  }
}

}  // namespace

int RunUninstallerProgram(const char* commandLine) {
  memset(&g_program, 0, sizeof g_program);
  plat::StartPlatform();
  // Deferred deletions and the registration calls differ between the Windows families.
  ClassifyWindows();
  plat::ModulePath(g_program.path, sizeof g_program.path);
  UninstallOptions options = ParseUninstallOptions(commandLine ? commandLine : "");
  if (!options.silent) {
    plat::InitCommonControlsOnce();
    g_program.windowWanted = true;
    SetUserPort(&kProgramPort);
  } else {
    SetUserPort(nullptr);  // no window and no question
  }
  int code = RunUninstall(g_program.path, options, TakeTexts);
  SetUserPort(nullptr);
  if (g_program.window) plat::DestroyWindowAndChildren(g_program.window);
  g_program.window = nullptr;
  return code;
}
