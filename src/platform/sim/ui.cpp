// Message boxes on the simulated machine are answered by the simulated user and recorded.
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"
#include "platform/ui.h"

namespace plat {

namespace {

// The next "answer ..." action of the user script, or the default user's answer: OK, or Yes.
int Answer(uint32_t type, const char* text, const char* caption) {
  sim::Machine& m = sim::Current();
  std::string word;
  if (m.nextUserAction < m.userActions.size()) {
    const std::string& action = m.userActions[m.nextUserAction];
    if (action.rfind("answer ", 0) == 0) {
      word = action.substr(7);
      ++m.nextUserAction;
    }
  }
  if (word.empty()) sim::wm::DefaultUserAnswersBox(caption ? caption : "", text ? text : "", type & 0xF);
  bool agree = word.empty() || word == "yes" || word == "ok";
  switch (type & 0xF) {
    case kMbOkCancel: return agree ? kIdOk : kIdCancel;
    case kMbYesNo: return agree ? kIdYes : kIdNo;
    case kMbYesNoCancel: return agree ? kIdYes : word == "no" ? kIdNo : kIdCancel;
    case kMbRetryCancel: return (agree || word == "retry") ? kIdRetry : kIdCancel;
    default: return kIdOk;
  }
}

const char* AnswerName(int answer) {
  switch (answer) {
    case kIdCancel: return "cancel";
    case kIdYes: return "yes";
    case kIdNo: return "no";
    case kIdRetry: return "retry";
    default: return "ok";
  }
}

}  // namespace

int ShowMessageBox(WindowHandle owner, const char* text, const char* caption, uint32_t type) {
  int answer = Answer(type, text, caption);
  nlohmann::json details{{"caption", caption ? caption : ""}, {"text", text ? text : ""}, {"type", type},
                         {"answer", AnswerName(answer)}};
  // The owner by the title of its top-level window; a box without an owner has none.
  if (sim::SimWindow* w = owner ? sim::FindWindow(owner) : nullptr) {
    if (sim::SimWindow* top = sim::FindWindow(sim::HandleOf(sim::wm::Root(w->handle)))) details["owner"] = top->text;
  }
  sim::RecordEvent("message_box", details);
  return answer;
}

}  // namespace plat
