/*
 * Forwards each user call to the current port, which is the silent port until SetUserPort installs
 * another.
 */
#include "common/user_port.h"

namespace {

int SilentMessage(const char*, uint32_t) { return 0; }
void SilentProgress(uint32_t) {}
void SilentFile(const char*) {}
void SilentPump(bool) {}
void SilentButtonBar(bool) {}
void SilentPhase(bool) {}

// Its askEachOrAll is null, so AskEachOrAll falls back to ShowMessage, whose 0 is not plat::kIdYes
// and so yields kAnswerNo.
const UserPort kSilentPort = {SilentMessage, SilentProgress, SilentFile, SilentPump, SilentButtonBar, SilentPhase, nullptr};
const UserPort* g_port = &kSilentPort;

}  // namespace

void SetUserPort(const UserPort* port) { g_port = port ? port : &kSilentPort; }

int ShowMessage(const char* text, uint32_t type) { return g_port->showMessage(text, type); }
void SetProgress(uint32_t percent) { g_port->setProgress(percent); }
void SetProgressFile(const char* path) { g_port->setProgressFile(path); }
void PumpMessages(bool wait) { g_port->pumpMessages(wait); }
void EnableButtonBar(bool enable) { g_port->enableButtonBar(enable); }
void ShowInstallPhase(bool downloading) {
  if (g_port->showInstallPhase) g_port->showInstallPhase(downloading);  // ports without a progress page leave it out
}

int AskEachOrAll(const char* text, const char* const labels[4]) {
  if (g_port->askEachOrAll) return g_port->askEachOrAll(text, labels);
  // The fallback asks Yes or No only, so it never returns a to-all answer.
  return ShowMessage(text, plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes ? kAnswerYes : kAnswerNo;
}
