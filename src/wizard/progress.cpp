/*
 * Keeps the progress page, its bar and the last percentage in one file-level state, so the
 * installation can report progress, the current file and its phase. InitProgress binds the page
 * and bar, and the display calls touch them only while they are bound. EndProgress unbinds them
 * when the page is destroyed, but CurrentProgress still returns the last percentage. ResetProgress
 * clears all three for a new run.
 */
#include "wizard/progress.h"

#include "common/format.h"
#include "common/paths.h"
#include "package/settings.h"
#include "wizard/markup_text.h"
#include "wizard/shorten_path.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

constexpr int kIdCurrentFile = 1008;
constexpr int kIdProgressBar = 1009;
constexpr int kIdPercentage = 1010;
constexpr int kIdPageMessage = 1001;
constexpr int kGroupProgressTexts = 5;

struct ProgressState {
  WindowHandle page;
  WindowHandle bar;
  uint32_t percent;
} g_progress;

}  // namespace

void InitProgress(WindowHandle page) {
  g_progress.page = page;
  g_progress.bar = DialogItem(page, kIdProgressBar);
  // The range is packed as minimum in the low word and maximum in the high word: 0x640000 gives 0
  // to 0x64, that is 100.
  if (g_progress.bar) SendMessageTo(g_progress.bar, kPbmSetRange, 0, 0x640000);
}

void ResetProgress() { g_progress = ProgressState{}; }

void EndProgress() {
  g_progress.page = nullptr;
  g_progress.bar = nullptr;
}

void WizardSetProgress(uint32_t percent) {
  if (percent > 100) percent = 100;
  g_progress.percent = percent;
  if (g_progress.page) {
    // After the clamp the number has at most three digits, so the appended '%' and terminator stay
    // within the buffer.
    char text[16];  // "100%"
    DecimalText(text, static_cast<int32_t>(percent));
    size_t n = 0;
    while (text[n]) ++n;
    text[n] = '%';
    text[n + 1] = 0;
    SetMarkupText(DialogItem(g_progress.page, kIdPercentage), text);
  }
  if (g_progress.bar) SendMessageTo(g_progress.bar, kPbmSetPos, percent, 0);
}

uint32_t CurrentProgress() { return g_progress.percent; }

void WizardSetProgressFile(const char* path) {
  if (!g_progress.page) return;
  char shown[kMaxPath];
  CopyText(shown, path, sizeof shown);
  ShortenPath(shown, 30);
  SetMarkupText(DialogItem(g_progress.page, kIdCurrentFile), shown);
}

void WizardShowInstallPhase(bool downloading) {
  if (!g_progress.page) return;
  if (g_wizard.banner)
    SetMarkupText(DialogItem(g_wizard.banner, kIdPageSubtitle), GetString(kGroupProgressTexts, downloading ? 4 : 1));
  SetMarkupText(DialogItem(g_progress.page, kIdPageMessage), GetString(kGroupProgressTexts, downloading ? 5 : 3));
}
