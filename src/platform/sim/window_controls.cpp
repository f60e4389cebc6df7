// The standard control classes on the simulated machine: labels, edit boxes, buttons,
// progress bars and rich-text controls, with the messages the installer sends them.
#include <algorithm>
#include <cstring>

#include "platform/sim/paths.h"
#include "platform/sim/window_manager.h"

namespace sim {

namespace {

using namespace plat;

// Looks up the simulated window behind a handle, returning nullptr for an unknown handle.
SimWindow* W(WindowHandle h) { return FindWindow(h); }
uintptr_t H(WindowHandle h) { return reinterpret_cast<uintptr_t>(h); }

// A control asks its parent for its colours while it paints, and is then painted.
intptr_t PaintControl(WindowHandle window, uint32_t colourMessage) {
  SimWindow* w = W(window);
  if (!w) return 0;
  w->dirty = false;
  // Only a child asks for its colours, and it asks its parent. The wParam is 0x0DC00000 plus the
  // low 16 bits of the control's handle, and the lParam is the handle itself.
  if (w->style & kWsChild) wm::Send(w->parent, colourMessage, 0x0DC00000u + (H(window) & 0xFFFF), H(window));
  return 0;
}

void NotifyParent(WindowHandle window, uint32_t code) {
  SimWindow* w = W(window);
  if (!w || !(w->style & kWsChild)) return;
  // The WM_COMMAND packs the control's id and the notification code with MakeLong, and passes the
  // control's handle as lParam. A window that is not a child notifies no one.
  wm::Send(w->parent, kWmCommand, MakeLong(static_cast<uint32_t>(w->id), code), H(window));
}

intptr_t VZ_WINAPI StaticProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmPaint) return PaintControl(window, kWmCtlColorStatic);
  return DefaultWindowProc(window, message, wParam, lParam);
}

// An automatic radio button that is checked unchecks the others of its group.
void UncheckGroup(uintptr_t button) {
  SimWindow* b = FindWindow(HandleOf(button));
  SimWindow* parent = b ? FindWindow(HandleOf(b->parent)) : nullptr;
  if (!parent) return;
  const auto& siblings = parent->children;
  auto at = std::find(siblings.begin(), siblings.end(), button);
  if (at == siblings.end()) return;
  auto first = at;
  while (first != siblings.begin()) {
    SimWindow* s = FindWindow(HandleOf(*first));
    if (s && (s->style & kWsGroup)) break;
    --first;
  }
  for (auto it = first; it != siblings.end(); ++it) {
    SimWindow* s = FindWindow(HandleOf(*it));
    if (!s) continue;
    if (it != first && (s->style & kWsGroup)) break;
    if (*it != button && SameName(s->className, kButtonClass) && (s->style & kBsTypeMask) == kBsAutoRadioButton)
      s->check = kBstUnchecked;
  }
}

intptr_t VZ_WINAPI ButtonProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  SimWindow* w = W(window);
  if (!w) return 0;
  switch (message) {
    case kBmGetCheck:
      return w->check;
    case kBmSetCheck:
      w->check = static_cast<uint32_t>(wParam);
      w->dirty = true;
      return 0;
    case kBmSetStyle:
      // Only the low 16 bits, the button's own style bits, are replaced. The window style bits
      // above them are kept.
      w->style = (w->style & 0xFFFF0000u) | (static_cast<uint32_t>(wParam) & 0xFFFF);
      w->dirty = true;
      return 0;
    case kBmClick: {
      // A disabled button ignores a click completely: it takes no focus, keeps its check state and
      // sends no notification.
      if (w->style & kWsDisabled) return 0;
      SetFocusTo(window);
      uint32_t type = w->style & kBsTypeMask;
      if (type == kBsAutoCheckBox) w->check = w->check == kBstChecked ? kBstUnchecked : kBstChecked;
      // An auto 3-state button cycles through the check values 0, 1, 2 and back to 0.
      if (type == kBsAuto3State) w->check = (w->check + 1) % 3;
      if (type == kBsAutoRadioButton) {
        w->check = kBstChecked;
        UncheckGroup(H(window));
      }
      NotifyParent(window, kBnClicked);
      return 0;
    }
    case kWmPaint:
      return PaintControl(window, kWmCtlColorBtn);
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
}

// Declared ahead so EditMessage can wrap it and compare the selection before and after.
intptr_t EditMessageUnnotified(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool rich);

// Edit boxes and rich-text controls keep their text and selection; character formats,
// colours and link detection change nothing that can be read back. A rich-text control
// whose event mask asks for it tells its parent when its selection changed (EN_SELCHANGE).
intptr_t EditMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool rich) {
  SimWindow* w = W(window);
  if (!w) return 0;
  int start = w->selStart, end = w->selEnd;
  intptr_t r = EditMessageUnnotified(window, message, wParam, lParam, rich);
  // The window is looked up again because the handler may have sent messages to the parent. The
  // old pointer is not relied on across those messages.
  w = W(window);
  if (rich && w && (w->eventMask & kEnmSelChange) && (w->selStart != start || w->selEnd != end) &&
      (w->style & kWsChild)) {
    // The notification carries the new selection. It is sent only for a child whose event mask
    // includes kEnmSelChange, and only when the selection actually moved.
    SelectionChange change{{window, static_cast<uintptr_t>(w->id), kEnSelChange}, {w->selStart, w->selEnd}, 0};
    wm::Send(w->parent, kWmNotify, static_cast<uintptr_t>(w->id), reinterpret_cast<intptr_t>(&change));
  }
  return r;
}

intptr_t EditMessageUnnotified(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool rich) {
  SimWindow* w = W(window);
  if (!w) return 0;
  int length = static_cast<int>(w->text.size());
  switch (message) {
    case kWmSetText:
      DefaultWindowProc(window, message, wParam, lParam);
      // Setting new text puts the selection at the start.
      w->selStart = w->selEnd = 0;
      // An edit box reports every change of its text, a set text included; a rich-text
      // control only when asked to (ENM_CHANGE).
      if (!rich || (w->eventMask & kEnmChange)) NotifyParent(window, kEnChange);
      return 1;
    case kEmSetSel: {
      int start = static_cast<int>(static_cast<intptr_t>(wParam)), end = static_cast<int>(lParam);
      // A negative start collapses the selection to its current end, kept within the text. A
      // negative or too-large end means the end of the text. The ends are ordered, so (5, 2) on
      // four characters gives a selection from 2 to 4.
      if (start < 0) {
        w->selStart = w->selEnd = std::min(w->selEnd, length);
        return 0;
      }
      if (end < 0 || end > length) end = length;
      start = std::min(start, length);
      w->selStart = std::min(start, end);
      w->selEnd = std::max(start, end);
      return 0;
    }
    case kEmGetSel:
      return static_cast<intptr_t>(MakeLong(static_cast<uint32_t>(w->selStart), static_cast<uint32_t>(w->selEnd)));
    case kEmExSetSel: {
      const CharRange* r = reinterpret_cast<const CharRange*>(lParam);
      if (!r) return 0;
      if (r->min < 0) {
        w->selStart = w->selEnd = std::min(w->selEnd, length);
      } else {
        int end = r->max < 0 || r->max > length ? length : r->max;
        int start = std::min(r->min, length);
        w->selStart = std::min(start, end);
        w->selEnd = std::max(start, end);
      }
      // Unlike kEmSetSel, this reports the new selection's end.
      return w->selEnd;
    }
    case kEmReplaceSel: {
      const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      // The selection is replaced by the text and the caret placed after it. On "abcd" with
      // selection 1 to 3, replacing with "XY" gives "aXYd" with the caret at 3. A null text
      // deletes the selection.
      w->text.replace(static_cast<size_t>(w->selStart), static_cast<size_t>(w->selEnd - w->selStart), text);
      w->selStart = w->selEnd = w->selStart + static_cast<int>(strlen(text));
      if (!rich || (w->eventMask & kEnmChange)) NotifyParent(window, kEnChange);
      return 0;
    }
    case kEmSetReadOnly:
      if (wParam)
        w->style |= kEsReadOnly;
      else
        w->style &= ~kEsReadOnly;
      return 1;
    case kEmLimitText:
      // The limit is accepted but not stored, so text of any length is still taken.
      return 0;
    case kWmPaint:
      return PaintControl(window, (w->style & kEsReadOnly) || (w->style & kWsDisabled) ? kWmCtlColorStatic
                                                                                      : kWmCtlColorEdit);
    default:
      break;
  }
  if (rich) {
    switch (message) {
      case kEmGetEventMask:
        return static_cast<intptr_t>(w->eventMask);
      case kEmSetEventMask: {
        uint32_t previous = w->eventMask;
        w->eventMask = static_cast<uint32_t>(lParam);
        return static_cast<intptr_t>(previous);
      }
      case kEmGetTextRange: {
        TextRange* r = reinterpret_cast<TextRange*>(lParam);
        if (!r || !r->text) return 0;
        int start = std::clamp(r->range.min, 0, length);
        // A negative max means the end of the text, and both ends are kept within the text. The
        // caller's buffer must hold end - start characters plus a terminator, and the return value
        // is the number copied.
        int end = r->range.max < 0 ? length : std::clamp(r->range.max, start, length);
        memcpy(r->text, w->text.data() + start, static_cast<size_t>(end - start));
        r->text[end - start] = 0;
        return end - start;
      }
      case kEmSetCharFormat:
      case kEmSetBkgndColor:
        return 1;
      case kEmAutoUrlDetect:
      case kEmHideSelection:
        return 0;
      default:
        break;
    }
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

intptr_t VZ_WINAPI EditProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return EditMessage(window, message, wParam, lParam, false);
}

intptr_t VZ_WINAPI RichEditProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return EditMessage(window, message, wParam, lParam, true);
}

intptr_t VZ_WINAPI ProgressProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  SimWindow* w = W(window);
  if (!w) return 0;
  // The position is kept between rangeMin and the larger of the two range ends, so a reversed
  // range pins the position at rangeMin.
  auto clampPosition = [w] { w->position = std::clamp(w->position, w->rangeMin, std::max(w->rangeMin, w->rangeMax)); };
  int previous = w->position;
  switch (message) {
    case kPbmSetRange: {
      // The previous range is returned packed with MakeLong. The new range comes from lParam's low
      // and high words.
      intptr_t old = static_cast<intptr_t>(MakeLong(static_cast<uint32_t>(w->rangeMin), static_cast<uint32_t>(w->rangeMax)));
      w->rangeMin = static_cast<int>(LowWord(static_cast<uintptr_t>(lParam)));
      w->rangeMax = static_cast<int>(HighWord(static_cast<uintptr_t>(lParam)));
      clampPosition();
      return old;
    }
    case kPbmSetRange32: {
      intptr_t old = static_cast<intptr_t>(MakeLong(static_cast<uint32_t>(w->rangeMin), static_cast<uint32_t>(w->rangeMax)));
      w->rangeMin = static_cast<int>(static_cast<intptr_t>(wParam));
      w->rangeMax = static_cast<int>(lParam);
      clampPosition();
      return old;
    }
    case kPbmGetRange:
      // A nonzero wParam asks for the low end of the range, zero for the high end.
      return wParam ? w->rangeMin : w->rangeMax;
    case kPbmSetPos:
      w->position = static_cast<int>(static_cast<intptr_t>(wParam));
      break;
    case kPbmDeltaPos:
      w->position += static_cast<int>(static_cast<intptr_t>(wParam));
      break;
    case kPbmSetStep: {
      int old = w->step;
      w->step = static_cast<int>(static_cast<intptr_t>(wParam));
      return old;
    }
    case kPbmStepIt:
      w->position += w->step;
      // Stepping past the top wraps around by the overshoot. With a range of 0 to 100, position 95
      // and step 10, the position becomes 0 + 5 = 5.
      if (w->position > w->rangeMax) w->position = w->rangeMin + (w->position - w->rangeMax);
      break;
    case kPbmGetPos:
      return w->position;
    case kWmPaint:
      w->dirty = false;
      return 0;
    default:
      return DefaultWindowProc(window, message, wParam, lParam);
  }
  clampPosition();
  w->dirty = true;
  // Setting, moving or stepping the position returns the position before the change and marks the
  // bar for repainting.
  return previous;
}

}  // namespace

namespace wm {

// Class names are matched with SameName, except the dialog class "#32770", which must match
// exactly. Any other name has no built-in procedure and gives nullptr.
plat::WindowProc BuiltinClassProc(const std::string& className) {
  if (SameName(className, kStaticClass)) return StaticProc;
  if (SameName(className, kEditClass)) return EditProc;
  if (SameName(className, kButtonClass)) return ButtonProc;
  if (SameName(className, kProgressClass)) return ProgressProc;
  if (SameName(className, kRichEdit2Class) || SameName(className, kRichEdit1Class)) return RichEditProc;
  if (className == "#32770") return DefaultWindowProc;
  return nullptr;
}

}  // namespace wm

}  // namespace sim
