// Controls made from control records, the rich-text subclass and link clicks.
#include <string.h>

#include "common/bytes.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/path_variables.h"
#include "package/format.h"
#include "platform/drawing.h"
#include "system/programs.h"
#include "wizard/frame.h"
#include "wizard/link_table.h"
#include "wizard/wizard_state.h"

namespace {

using namespace plat;

int32_t I32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

void SetUpRichText(WindowHandle control, uint32_t flags, uint32_t background, uint32_t editBackground) {
  // The previous window procedure is kept in the control's user data, where RichTextSubclassProc
  // reads it back, so that slot must hold nothing else.
  intptr_t previous = SetWindowLongValue(control, kGwlWndProc, reinterpret_cast<intptr_t>(RichTextSubclassProc));
  SetWindowLongValue(control, kGwlUserData, previous);
  const bool selectable = (flags & control::kSelectable) != 0;
  if (!selectable)
    SendMessageTo(control, kEmSetBkgndColor, 0,
                  static_cast<intptr_t>(background == kDefaultColour ? SystemColor(kColorBtnFace) : background));
  else if (editBackground != kDefaultColour)
    SendMessageTo(control, kEmSetBkgndColor, 0, static_cast<intptr_t>(editBackground));
  uint32_t mask = 0;
  // URL detection and link notices are requested only from the RichEdit 2 class.
  if (g_startup.richEdit2) {
    SendMessageTo(control, kEmAutoUrlDetect, 1, 0);
    mask |= kEnmLink;
  }
  // The selection-change bit also marks the text as not selectable: RichTextSubclassProc reads it
  // back to refuse the focus.
  if (!selectable) mask |= kEnmSelChange;
  SendMessageTo(control, kEmSetEventMask, 0, static_cast<intptr_t>(mask));
}

// The first eight characters of the class name are "RichEdit", in any case.
bool IsRichEditWindow(WindowHandle window) {
  char name[500];
  ClassNameOf(window, name, 300);
  if (strlen(name) < 8) return false;
  // After the length check, the cut keeps exactly the first eight characters, so longer class
  // names with a version suffix still match.
  name[8] = 0;
  return SameTextIgnoringCase(name, "RichEdit");
}

}  // namespace

void CreateControls(WindowHandle parent, uint32_t count, const uint8_t* records, uint32_t background,
                    uint32_t editBackground) {
  if (!parent || !records) return;
  const WizardSize wizard = CurrentWizardSize();
  for (uint32_t i = 0; i < count; ++i) {
    // Records lie back to back, control::kSize bytes each, so records must hold count of them.
    const uint8_t* r = records + i * control::kSize;
    const uint16_t type = ReadU16(r + control::kType);
    const char* className = ControlClassName(type, g_startup.richEdit2);
    // A type without a class name or a failed creation skips only that record; the rest are still
    // made.
    if (!className) continue;
    Rect at = ControlRect(I32(r + control::kLeft), I32(r + control::kTop), I32(r + control::kRight),
                          I32(r + control::kBottom), wizard);
    WindowHandle control =
        CreateWindowOfClass(ReadU32(r + control::kExStyle), className, "", ReadU32(r + control::kStyle), at.left,
                            at.top, RectWidth(at), RectHeight(at), parent, ReadU16(r + control::kId), g_startup.instance);
    if (!control) continue;
    if (g_wizard.dialogFont) SendMessageTo(control, kWmSetFont, reinterpret_cast<uintptr_t>(g_wizard.dialogFont), 0);
    // The subclass is installed after the font is set, so the font message reaches only the
    // original procedure.
    if (type == control::kRichText) SetUpRichText(control, ReadU32(r + control::kFlags), background, editBackground);
  }
}

void DestroyChildren(WindowHandle window) {
  if (!window) return;
  // The first child is fetched again each time because a destroyed child leaves the list; the
  // break stops an endless loop on a child that cannot be destroyed.
  while (WindowHandle child = RelatedWindow(window, kGwChild)) {
    if (!DestroyWindowAndChildren(child)) break;
  }
}

void SetFontOnChildren(WindowHandle window, GdiObject font) {
  if (!window || !font) return;
  for (WindowHandle c = RelatedWindow(window, kGwChild); c; c = RelatedWindow(c, kGwHwndNext))
    SendMessageTo(c, kWmSetFont, reinterpret_cast<uintptr_t>(font), 0);
}

intptr_t VZ_WINAPI RichTextSubclassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowProc previous = reinterpret_cast<WindowProc>(WindowLong(window, kGwlUserData));
  // Without a stored procedure the message is dropped and 0 returned.
  if (!previous) return 0;
  if (message == kWmSetFocus) {
    // A text that cannot be selected never takes the focus or shows a caret.
    if (static_cast<uint32_t>(CallWindowProcedure(previous, window, kEmGetEventMask, 0, 0)) & kEnmSelChange) return 0;
  } else if ((message == kWmPaint || message == kWmEraseBkgnd) && !IsEnabled(window)) {
    // A disabled text is drawn exactly as an enabled one.
    EnableInput(window, true);
    // The input state is restored straight after the original painting, before anything else can
    // see the control enabled.
    intptr_t result = CallWindowProcedure(previous, window, message, wParam, lParam);
    EnableInput(window, false);
    if (message == kWmPaint) {
      // Whatever enabling and disabling invalidated is drawn already.
      PaintInfo paint;
      if (BeginPainting(window, &paint)) EndPainting(window, &paint);
    }
    return result;
  }
  return CallWindowProcedure(previous, window, message, wParam, lParam);
}

bool ResolveLinkClick(WindowHandle control, const CharRange& range, char* target, uint32_t capacity, char fileType[5]) {
  if (!target || capacity < 2) return false;
  target[0] = 0;
  // A stored target, with its variables expanded, takes precedence over the link's text.
  if (const char* stored = FindLinkTarget(control, range.min)) {
    ExpandVariables(target, stored, capacity);
  } else {
    // Without a stored target the link's own text (a detected web address) is opened; a longer
    // text than the buffer takes is cut.
    if (range.min < 0 || range.max <= range.min) return false;
    CharRange cut = range;
    // Example: capacity 500 and range 10..700 become 10..509, so 499 characters plus the
    // terminator fit.
    if (static_cast<uint32_t>(cut.max - cut.min) > capacity - 1) cut.max = cut.min + static_cast<int32_t>(capacity - 1);
    TextRange request{cut, target};
    if (SendMessageTo(control, kEmGetTextRange, 0, reinterpret_cast<intptr_t>(&request)) <= 0) return false;
    target[capacity - 1] = 0;
  }
  if (!target[0]) return false;
  size_t length = strlen(target);
  // Only a three-letter extension counts: "readme.txt" gives ".txt", while a web address ending
  // "/page" gives ".htm". Five bytes include the terminator.
  if (length >= 4 && target[length - 4] == '.')
    memcpy(fileType, target + length - 4, 5);
  else
    memcpy(fileType, ".htm", 5);
  return true;
}

void OpenLinkTarget(const char* target, const char* fileType) { OpenDocument(target, fileType); }

intptr_t HandleRichTextNotify(WindowHandle, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message != kWmNotify || !lParam) return 0;
  const NotifyHeader* header = reinterpret_cast<const NotifyHeader*>(lParam);
  if (header->code != kEnSelChange && header->code != kEnLink) return 0;
  WindowHandle from = header->from;
  // The sender must still be a live rich-edit window before it is sent any message.
  if (!from || !IsWindowHandle(from) || !IsRichEditWindow(from)) return 0;
  if (header->code == kEnSelChange) {
    // A start of −1 removes the selection, so text that cannot be selected never shows one.
    SendMessageTo(from, kEmSetSel, static_cast<uintptr_t>(-1), 0);
    SendMessageTo(from, kEmHideSelection, 1, 0);
    return 0;
  }
  const LinkNotify* link = reinterpret_cast<const LinkNotify*>(lParam);
  // A link opens on the button's release only, not on presses or mouse moves over it.
  if (link->message != kWmLButtonUp) return 0;
  char target[500];
  char fileType[5];
  if (ResolveLinkClick(from, link->range, target, sizeof target, fileType)) OpenLinkTarget(target, fileType);
  return 0;
}
