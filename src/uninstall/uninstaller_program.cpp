#include "uninstall/uninstaller_program.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/user_port.h"
#include "package/format.h"
#include "platform/system.h"
#include "platform/ui.h"
#include "platform/windows.h"
#include "system/os_class.h"
#include "uninstall/uninstaller.h"

namespace {

// The progress window (dialog 109) and its controls.
constexpr uint16_t kProgressDialog = 109;
constexpr int kStepText = 1000;
constexpr int kItemText = 1001;
constexpr int kProgressBar = 1002;
// The texts of record 4660 that the program itself shows.
constexpr int kTitleText = 0;
constexpr int kFirstStepText = 11;  // "Removing files...", the first step of the removal

// Said when the program cannot read its own texts: the removal decides what the log is worth.
constexpr char kFallbackTitle[] = "Uninstall";

struct ProgramState {
  char texts[uninstall_log::kTextCount][kUninstallerTextCapacity];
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

const UserPort kProgramPort = {AskUser, ShowPercent, ShowItem, LetMessagesThrough, NoButtonBar, nullptr};

// Reads the program's own file for its texts; an unreadable file leaves them empty (the
// removal reports a damaged log itself).
void LoadOwnTexts() {
  plat::FileHandle file = OpenExisting(g_program.path, kOpenRead);
  if (file == plat::InvalidFile()) return;
  uint32_t size = FileSizeOf(file);
  uint8_t* bytes = size != plat::kInvalidPosition && size ? static_cast<uint8_t*>(AllocRetry(size)) : nullptr;
  if (bytes && ReadExact(file, bytes, size) == 0) FindUninstallerTexts(bytes, size, g_program.texts);
  if (bytes) FreeBlock(bytes);
  CloseFile(file);
}

// The payload of a texts record: version, count 16, and 16 counted strings that fill it exactly.
bool ReadTextsPayload(const uint8_t* p, uint32_t length, char (*texts)[kUninstallerTextCapacity]) {
  if (length < 4 || ReadU16(p + 2) != uninstall_log::kTextCount) return false;
  uint32_t at = 4;
  for (uint32_t t = 0; t < uninstall_log::kTextCount; ++t) {
    if (length - at < uninstall_log::kCountedLengthSize) return false;
    uint32_t n = ReadU16(p + at);
    at += uninstall_log::kCountedLengthSize;
    if (length - at < n) return false;
    at += n;
  }
  if (at != length) return false;
  at = 4;
  for (uint32_t t = 0; t < uninstall_log::kTextCount; ++t) {
    uint32_t n = ReadU16(p + at);
    at += uninstall_log::kCountedLengthSize;
    uint32_t kept = n < kUninstallerTextCapacity ? n : kUninstallerTextCapacity - 1;
    memcpy(texts[t], p + at, kept);
    texts[t][kept] = 0;
    at += n;
  }
  return true;
}

}  // namespace

bool FindUninstallerTexts(const uint8_t* file, uint32_t size, char (*texts)[kUninstallerTextCapacity]) {
  constexpr uint32_t kHeader = 8;
  for (uint32_t at = 0; size >= kHeader && at <= size - kHeader; ++at) {
    if (ReadU16(file + at) != uninstall_log::kTexts) continue;
    uint32_t length = ReadU32(file + at + 4);
    if (length > size - kHeader - at) continue;
    if (ReadU16(file + at + kHeader) != uninstall_log::kTextsVersion) continue;
    if (ReadTextsPayload(file + at + kHeader, length, texts)) return true;
  }
  return false;
}

int RunUninstallerProgram(const char* commandLine) {
  memset(&g_program, 0, sizeof g_program);
  plat::StartPlatform();
  // Deferred deletions and the registration calls differ between the Windows families.
  ClassifyWindows();
  plat::ModulePath(g_program.path, sizeof g_program.path);
  UninstallOptions options = ParseUninstallOptions(commandLine ? commandLine : "");
  LoadOwnTexts();
  if (!options.silent) {
    plat::InitCommonControlsOnce();
    g_program.windowWanted = true;
    SetUserPort(&kProgramPort);
  } else {
    SetUserPort(nullptr);  // no window and no question
  }
  int code = RunUninstall(g_program.path, options);
  SetUserPort(nullptr);
  if (g_program.window) plat::DestroyWindowAndChildren(g_program.window);
  g_program.window = nullptr;
  return code;
}
