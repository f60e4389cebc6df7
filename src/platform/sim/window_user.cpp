// The simulated user at the installer's windows, and the readable description of a window.
#include <cstdlib>
#include <functional>
#include <sstream>

#include "platform/sim/machine.h"
#include "platform/sim/paths.h"
#include "platform/sim/window_manager.h"

namespace sim {

namespace {

using namespace plat;

// Looks a raw handle up in the current machine's window manager. Every caller treats a null result
// as a window that no longer exists and skips it.
SimWindow* Get(uintptr_t h) { return FindWindow(HandleOf(h)); }

bool IsButton(const SimWindow& w) { return SameName(w.className, kButtonClass); }

// Only the type bits of the style decide the word, so other style flags never change it. Plain
// push buttons and any type not listed here fall through to "button".
const char* ButtonKind(uint32_t style) {
  switch (style & kBsTypeMask) {
    case kBsDefPushButton: return "default button";
    case kBsCheckBox:
    case kBsAutoCheckBox:
    case kBs3State:
    case kBsAuto3State: return "check box";
    case kBsRadioButton:
    case kBsAutoRadioButton: return "radio button";
    case kBsGroupBox: return "group box";
    default: return "button";
  }
}

bool IsRadio(uint32_t style) {
  uint32_t t = style & kBsTypeMask;
  return t == kBsRadioButton || t == kBsAutoRadioButton;
}

// True for the check box and radio button types. These are the buttons whose state the description
// shows and which "check" may click.
bool Checkable(uint32_t style) {
  uint32_t t = style & kBsTypeMask;
  return t == kBsCheckBox || t == kBsAutoCheckBox || t == kBs3State || t == kBsAuto3State ||
         t == kBsRadioButton || t == kBsAutoRadioButton;
}

// Writes one line for the window, indented two spaces per depth, then recurses into its visible
// children in their stored order. A dialog that is itself a child prints no line of its own and
// keeps its children at its own depth, so a page's controls appear under the window around it.
void Describe(uintptr_t h, int depth, std::ostringstream& out) {
  SimWindow* w = Get(h);
  if (!w) return;
  bool container = w->isDialog && (w->style & kWsChild);
  if (!container) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ');
    if (!(w->style & kWsChild)) {
      out << "window \"" << w->text << "\"";
    } else if (IsButton(*w)) {
      out << ButtonKind(w->style) << " " << w->id << " \"" << w->text << "\"";
      // kBstChecked shows as [x], any other non-zero state (the third state of a three-state box)
      // as [-], and zero as [ ].
      if (Checkable(w->style)) out << (w->check == kBstChecked ? " [x]" : w->check ? " [-]" : " [ ]");
    } else if (SameName(w->className, kProgressClass)) {
      out << "progress " << w->id << " " << w->position << " of " << w->rangeMin << ".." << w->rangeMax;
    } else if (SameName(w->className, kEditClass)) {
      out << "edit " << w->id << " \"" << w->text << "\"";
      if (w->style & kEsReadOnly) out << " (read-only)";
    } else if (SameName(w->className, kStaticClass)) {
      out << "text " << w->id << " \"" << w->text << "\"";
    } else if (SameName(w->className, kRichEdit2Class) || SameName(w->className, kRichEdit1Class)) {
      out << "rich text " << w->id << " \"" << w->text << "\"";
    } else {
      out << w->className << " " << w->id << " \"" << w->text << "\"";
    }
    if (w->style & kWsDisabled) out << " (disabled)";
    out << "\n";
  }
  for (uintptr_t c : w->children) {
    SimWindow* child = Get(c);
    // Only the child's own visible style is tested, so a hidden subtree is left out whole.
    if (child && (child->style & kWsVisible)) Describe(c, container ? depth : depth + 1, out);
  }
}

// Every button of the windows in front first, with the id; visible and enabled ones first.
struct ButtonSearch {
  // Each field keeps only the first match in search order, so a later control with the same id
  // never replaces it.
  uintptr_t usable = 0;     // visible and enabled
  uintptr_t disabled = 0;   // visible but disabled
  uintptr_t invisible = 0;  // exists but hidden
};

// Searches depth first, parent before children and children in stored order. A top-level window
// never matches, because only child windows are compared by id here.
void SearchButtons(uintptr_t h, int id, ButtonSearch* s) {
  SimWindow* w = Get(h);
  if (!w) return;
  if ((w->style & kWsChild) && w->id == id && IsButton(*w)) {
    if (!wm::EffectivelyVisible(h)) {
      if (!s->invisible) s->invisible = h;
    } else if (!wm::EffectivelyEnabled(h)) {
      if (!s->disabled) s->disabled = h;
    } else if (!s->usable) {
      s->usable = h;
    }
  }
  for (uintptr_t c : w->children) SearchButtons(c, id, s);
}

ButtonSearch FindButton(int id) {
  ButtonSearch s;
  // Top-level windows are searched front first, so the front window wins among usable buttons. A
  // usable button in a back window is still found when the one in front is disabled.
  for (uintptr_t t : Windows().topLevel) SearchButtons(t, id, &s);
  return s;
}

// The foremost visible and enabled top-level window.
uintptr_t FrontWindow() {
  // topLevel is front first, so this returns the window in front that the user can act on, or 0
  // when there is none.
  for (uintptr_t t : Windows().topLevel)
    if (wm::EffectivelyVisible(t) && wm::EffectivelyEnabled(t)) return t;
  return 0;
}

// A click on a button: the result tells why it could not be made, or is empty.
std::string Click(int id, bool onlyWhenUnchecked) {
  // The reason names the best kind found: disabled before invisible before absent. With id 2
  // hidden in one window and disabled in another, the result is "button 2 is disabled".
  ButtonSearch s = FindButton(id);
  if (!s.usable) {
    if (s.disabled) return "button " + std::to_string(id) + " is disabled";
    if (s.invisible) return "button " + std::to_string(id) + " is not visible";
    return "there is no button " + std::to_string(id);
  }
  SimWindow* b = Get(s.usable);
  if (onlyWhenUnchecked && !Checkable(b->style)) return "button " + std::to_string(id) + " is not a check box or radio button";
  // "check" on a box or radio button that is already checked does nothing and succeeds, so
  // repeating it never toggles a check box back off.
  if (onlyWhenUnchecked && b->check == kBstChecked) return "";
  // The click is posted, not sent, so it reaches the button when the installer next takes
  // messages.
  wm::Post(s.usable, kBmClick, 0, 0);
  return "";
}

// Walks each top-level window with an explicit stack. Children are pushed in reverse so they pop
// in stored order, and the walk stops at the first usable edit box. Hidden and disabled matches
// keep the last one seen, and a read-only edit counts as not taking input.
std::string TypeInto(int id, const std::string& text) {
  uintptr_t found = 0, hidden = 0, disabled = 0;
  for (uintptr_t t : Windows().topLevel) {
    std::vector<uintptr_t> todo{t};
    while (!todo.empty() && !found) {
      uintptr_t h = todo.back();
      todo.pop_back();
      SimWindow* w = Get(h);
      if (!w) continue;
      if ((w->style & kWsChild) && w->id == id &&
          (SameName(w->className, kEditClass) || SameName(w->className, kRichEdit2Class) ||
           SameName(w->className, kRichEdit1Class))) {
        if (!wm::EffectivelyVisible(h))
          hidden = h;
        else if (!wm::EffectivelyEnabled(h) || (w->style & kEsReadOnly))
          disabled = h;
        else
          found = h;
      }
      for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) todo.push_back(*it);
    }
    if (found) break;
  }
  if (!found) {
    if (disabled) return "edit box " + std::to_string(id) + " does not take input";
    if (hidden) return "edit box " + std::to_string(id) + " is not visible";
    return "there is no edit box " + std::to_string(id);
  }
  // Focus moves first, so the text change and the key-up after it reach the focused control.
  SetFocusTo(HandleOf(found));
  // Sent rather than posted, so the control handles the text while `text` is still alive.
  wm::Send(found, kWmSetText, 0, reinterpret_cast<intptr_t>(text.c_str()));
  // Typing is input: the waiting loop gets a message for it.
  wm::Post(found, kWmKeyUp, 0, 0);
  return "";
}

// The key goes to the focused window while it is visible, otherwise to the window in front. A
// focused window that has been hidden therefore never takes the key.
std::string PressKey(uintptr_t key) {
  uintptr_t target = Windows().focus;
  if (!target || !wm::EffectivelyVisible(target)) target = FrontWindow();
  if (!target) return "no window takes the key";
  wm::Post(target, kWmKeyDown, key, 0);
  return "";
}

// One action of the script; the reason it could not be carried out, or empty.
std::string Perform(const std::string& action) {
  std::istringstream in(action);
  std::string verb;
  in >> verb;
  if (verb == "next") return Click(kIdOkButton, false);
  if (verb == "back") return Click(1045, false);
  if (verb == "cancel") return Click(kIdCancelButton, false);
  if (verb == "click" || verb == "check") {
    int id = -1;
    in >> id;
    return Click(id, verb == "check");
  }
  if (verb == "type") {
    int id = -1;
    in >> id;
    std::string text;
    std::getline(in, text);
    // getline keeps the separator after the id. Only that one space is removed, and the rest is
    // typed as it stands.
    if (!text.empty() && text[0] == ' ') text.erase(0, 1);
    return TypeInto(id, text);
  }
  if (verb == "key") {
    std::string key;
    in >> key;
    // Any key word other than "enter" is pressed as Escape; ReadUserAction lets only "enter" and
    // "escape" through.
    return PressKey(key == "enter" ? kVkReturn : kVkEscape);
  }
  // These are refused with a reason; UserIdle records the refusal and goes on to the next script
  // action.
  if (verb == "answer") return "no question is asked";
  if (verb == "browse") return "no folder browser is open";
  return "unknown action";
}

// Each action is recorded with who chose it ("script" or "default"). A non-empty reason is added
// as not_done.
void Record(const std::string& action, const char* by, const std::string& refused) {
  nlohmann::json details{{"action", action}, {"by", by}};
  if (!refused.empty()) details["not_done"] = refused;
  RecordEvent("action", details);
}

// The licence's accepting radio button when it is not chosen yet.
constexpr int kAcceptButton = 1002;

// Looks only in the front window, unlike a scripted click. It picks the unchecked accept radio
// button first, then Next if it is usable, else Enter. It returns empty when no window takes
// input.
std::string DefaultAction() {
  uintptr_t front = FrontWindow();
  if (!front) return "";
  ButtonSearch accept;
  SearchButtons(front, kAcceptButton, &accept);
  if (accept.usable) {
    SimWindow* b = Get(accept.usable);
    if (IsRadio(b->style) && b->check != kBstChecked) return "check 1002";
  }
  ButtonSearch next;
  SearchButtons(front, kIdOkButton, &next);
  if (next.usable) return "next";
  return "key enter";
}

}  // namespace

// A child dialog gets a heading line here because Describe prints none for it. An unknown handle
// gives an empty text.
std::string DescribeWindow(plat::WindowHandle window) {
  std::ostringstream out;
  uintptr_t h = reinterpret_cast<uintptr_t>(window);
  SimWindow* w = Get(h);
  if (!w) return "";
  if (w->isDialog && (w->style & kWsChild)) out << "dialog \"" << w->text << "\"\n";
  Describe(h, 0, out);
  return out.str();
}

namespace {

// The words of a user script line, split at spaces; the text after the first `keep` words is
// kept whole as the last word (the text of "type ID TEXT", the path of "browse PATH").
std::vector<std::string> Words(const std::string& line, size_t keep) {
  // Runs of spaces are skipped, and there are at most keep + 1 words. For example, Words("type 12
  // a b", 2) gives "type", "12", "a b".
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    if (words.size() == keep) {
      words.push_back(line.substr(at));
      break;
    }
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// Quotes the word at i, or gives "nothing" past the end, for reasons such as `got "OK"`.
std::string Got(const std::vector<std::string>& words, size_t i) {
  return i < words.size() ? "\"" + words[i] + "\"" : std::string("nothing");
}

}  // namespace

namespace {

// Why the words are not an action the simulated user knows; empty when they are one.
std::string ActionError(const std::vector<std::string>& words) {
  const std::string verb = words.empty() ? "" : words[0];
  auto expected = [&](const std::string& what, size_t i) { return verb + ": expected " + what + ", got " + Got(words, i); };
  // "look" is accepted here although Perform does not know it, because UserIdle handles it before
  // calling Perform.
  if (verb == "next" || verb == "back" || verb == "cancel" || verb == "look")
    return words.size() == 1 ? "" : expected("nothing after it", 1);
  if (verb == "answer" || verb == "key") {
    bool answer = verb == "answer";
    // When the word is missing, the verb stands in; words.size() < 2 then reports the error, and
    // Got prints "nothing".
    const std::string& word = words.size() > 1 ? words[1] : verb;
    bool known = answer ? (word == "yes" || word == "no" || word == "ok" || word == "cancel")
                        : (word == "enter" || word == "escape");
    if (words.size() < 2 || !known) return expected(answer ? "yes, no, ok or cancel" : "enter or escape", 1);
    return words.size() == 2 ? "" : expected("nothing after " + word, 2);
  }
  if (verb == "browse") return words.size() >= 2 ? "" : expected("a folder path or cancel", 1);
  if (verb == "click" || verb == "check" || verb == "type") {
    const std::string id = words.size() > 1 ? words[1] : "";
    // The empty and length tests run before stol, so stol never sees an empty or overlong string.
    // "70000" passes the digit test but is refused by the 0xFFFF bound.
    if (id.empty() || id.size() > 5 || id.find_first_not_of("0123456789") != std::string::npos || std::stol(id) > 0xFFFF)
      return expected("a control id from 0 to 65535", 1);
    // "type" takes any text after the id, including none: "type 12" is valid and types an empty
    // text.
    if (verb == "type" || words.size() == 2) return "";
    return expected("nothing after the id", 2);
  }
  return "unknown action " + Got(words, 0) +
         " (known: next, back, cancel, click ID, check ID, type ID TEXT, key enter|escape, answer yes|no|ok|cancel, "
         "browse PATH|cancel, look)";
}

}  // namespace

bool ReadUserAction(const std::string& line, std::string* action, std::string* error) {
  // A browse path is the rest of the line after the verb; the text of type the rest after the id.
  std::vector<std::string> words = Words(line, line.compare(0, 7, "browse ") == 0 ? 1 : 2);
  *error = ActionError(words);
  if (!error->empty()) return false;
  action->clear();
  // Rejoins the words with single spaces, so "  click   1 " is stored as "click 1".
  for (const std::string& word : words) *action += (action->empty() ? "" : " ") + word;
  return true;
}

namespace {
std::function<void(const std::string&)> g_giveUpHook;
}  // namespace

void SetGiveUpHook(std::function<void(const std::string& reason)> hook) { g_giveUpHook = std::move(hook); }

namespace wm {

// Takes only a cancel or key escape that is next in the script. Any other action stays for
// UserIdle, so the script's order is never skipped.
void UserWhileBusy() {
  Machine& machine = Current();
  if (machine.nextUserAction >= machine.userActions.size()) return;
  const std::string action = machine.userActions[machine.nextUserAction];
  if (action != "cancel" && action != "key escape") return;
  ++machine.nextUserAction;
  Record(action, "script", Perform(action));
}

void DefaultUserAnswersBox(const std::string& caption, const std::string& text, uint32_t buttons) {
  WindowManager& m = Windows();
  // NUL separators keep boxes whose caption and text split the same characters differently from
  // matching.
  std::string box = caption + '\0' + text + '\0' + std::to_string(buttons);
  bool again = false;
  for (const std::string& answered : m.answeredBoxes) again = again || answered == box;
  if (!again) {
    m.answeredBoxes.push_back(box);
    // A box not seen before is progress, as a new window is, and resets the shared count.
    m.defaultActionsWithoutProgress = 0;
    return;
  }
  // The counter is shared with UserIdle's default actions. The 201st action in a row without
  // progress gives up here when it is a repeated box.
  if (++m.defaultActionsWithoutProgress <= kDefaultUserPatience) return;
  m.gaveUp = true;
  RecordEvent("user_gave_up", {{"actions", kDefaultUserPatience}, {"caption", caption}, {"text", text}});
  std::string reason = "the simulated user gave up after " + std::to_string(kDefaultUserPatience) +
                       " answers without a new window: the message box \"" + caption + "\" keeps coming back:\n" + text;
  // The hook may end the process; the throw is reached only when there is no hook or it returns.
  if (g_giveUpHook) g_giveUpHook(reason);
  throw UserGaveUp(reason);
}

void UserIdle() {
  WindowManager& m = Windows();
  Machine& machine = Current();
  // The script's actions first; one that cannot be carried out is noted and skipped.
  while (machine.nextUserAction < machine.userActions.size()) {
    std::string action = machine.userActions[machine.nextUserAction++];
    if (action == "look") {
      // Looking changes nothing: the screen is noted and the next action follows at once.
      uintptr_t front = FrontWindow();
      RecordEvent("action", {{"action", action}, {"by", "script"},
                             {"screen", front ? DescribeWindow(HandleOf(front)) : std::string()}});
      continue;
    }
    std::string refused = Perform(action);
    Record(action, "script", refused);
    if (refused.empty()) return;
  }
  // Once the user has given up, every later wait is answered with WM_QUIT.
  if (m.gaveUp) {
    plat::PostQuit(0);
    return;
  }
  // Gives up at a window by closing the front window once. When there is no window, it posts
  // WM_QUIT instead.
  if (++m.defaultActionsWithoutProgress > kDefaultUserPatience) {
    m.gaveUp = true;
    RecordEvent("user_gave_up", {{"actions", kDefaultUserPatience}});
    uintptr_t front = FrontWindow();
    if (front)
      Post(front, kWmSysCommand, kScClose, 0);
    else
      plat::PostQuit(0);
    return;
  }
  std::string action = DefaultAction();
  // Nothing is done, but the count above has already grown, so waiting with no usable window still
  // leads to giving up.
  if (action.empty()) {
    Record("wait", "default", "no window takes input");
    return;
  }
  std::string refused = Perform(action);
  Record(action, "default", refused);
}

}  // namespace wm

}  // namespace sim
