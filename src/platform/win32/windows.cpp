// The installer's windows over the ANSI Windows API. Dialogs are built in memory from the
// table of platform/dialog_templates.h, so both builds lay them out from the same data.

#include "platform/dialog_templates.h"
#include "platform/win32/system_functions.h"
#include "platform/windows.h"

namespace plat {

namespace {

HWND Hw(WindowHandle h) { return static_cast<HWND>(h); }
WindowHandle Wh(HWND h) { return static_cast<WindowHandle>(h); }
// The reinterpret casts hold only while WindowProc and DialogProc share the signature and calling
// convention of WNDPROC and DLGPROC.
WNDPROC Native(WindowProc proc) { return reinterpret_cast<WNDPROC>(proc); }
DLGPROC NativeDialog(DialogProc proc) { return reinterpret_cast<DLGPROC>(proc); }

// Message mirrors MSG field by field, so converting one way and back keeps every field.
void ToNative(const Message* in, MSG* out) {
  out->hwnd = Hw(in->window);
  out->message = in->message;
  out->wParam = in->wParam;
  out->lParam = in->lParam;
  out->time = in->time;
  out->pt.x = in->point.x;
  out->pt.y = in->point.y;
}

void FromNative(const MSG* in, Message* out) {
  out->window = Wh(in->hwnd);
  out->message = in->message;
  out->wParam = in->wParam;
  out->lParam = in->lParam;
  out->time = in->time;
  out->point.x = in->pt.x;
  out->point.y = in->pt.y;
}

// An in-memory DLGTEMPLATE with its items: WORD-aligned parts, items DWORD-aligned.
class TemplateWriter {
 public:
  // Once all 1024 words are used every write fails, and the chained calls in BuildTemplate stop
  // with false instead of running past the buffer.
  bool Word(WORD w) {
    if (used_ >= kCapacity) return false;
    words_[used_++] = w;
    return true;
  }
  // Low word first, the little-endian layout the template reader expects.
  bool Dword(DWORD d) { return Word(LOWORD(d)) && Word(HIWORD(d)); }
  // Each byte becomes one UTF-16 unit unchanged, so only ASCII comes out as the same text; a null
  // text writes just the terminator, like an empty string.
  bool Text(const char* s) {
    // ANSI to UTF-16 for the ASCII texts of the table.
    for (; s && *s; ++s)
      if (!Word(static_cast<unsigned char>(*s))) return false;
    return Word(0);
  }
  // used_ counts words and the buffer starts on a 4-byte boundary, so an even count is
  // DWORD-aligned: a header of 11 words with no font plus the caption "Setup" (6 words with its
  // zero) ends at 17, and one padding word brings the first item to 18.
  bool AlignDword() { return (used_ % 2 == 0) || Word(0); }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_); }

 private:
  static constexpr unsigned kCapacity = 1024;
  alignas(4) WORD words_[kCapacity];
  unsigned used_ = 0;
};

// The predefined ordinals the template format uses for the button, edit and static classes,
// matched without regard to case; 0 means the class name is written out as text.
WORD ClassAtom(const char* className) {
  if (lstrcmpiA(className, kButtonClass) == 0) return 0x0080;
  if (lstrcmpiA(className, kEditClass) == 0) return 0x0081;
  if (lstrcmpiA(className, kStaticClass) == 0) return 0x0082;
  return 0;
}

// Writes the header, the optional font, then each item, in the order the system reads them;
// itemCount must not exceed the entries of t.items, which are read by index.
bool BuildTemplate(const DialogTemplate& t, TemplateWriter* w) {
  bool ok = w->Dword(t.style) && w->Dword(t.exStyle) && w->Word(t.itemCount) && w->Word(t.x) && w->Word(t.y) &&
            w->Word(t.cx) && w->Word(t.cy) && w->Word(0) /* no menu */ && w->Word(0) /* standard class */ &&
            w->Text(t.caption);
  // The point size and face name follow only when DS_SETFONT is set, as the system reads them only
  // then.
  if (ok && (t.style & DS_SETFONT)) ok = w->Word(t.pointSize) && w->Text(t.fontName);
  for (uint16_t i = 0; ok && i < t.itemCount; ++i) {
    const DialogItemTemplate& it = t.items[i];
    // The Dword(0) is the item's extended style, always zero here.
    ok = w->AlignDword() && w->Dword(it.style) && w->Dword(0) && w->Word(it.x) && w->Word(it.y) && w->Word(it.cx) &&
         w->Word(it.cy) && w->Word(it.id);
    WORD atom = ClassAtom(it.className);
    // A known class is written as 0xFFFF followed by its ordinal, any other as its name.
    ok = ok && (atom ? (w->Word(0xFFFF) && w->Word(atom)) : w->Text(it.className));
    ok = ok && w->Text(it.text) && w->Word(0) /* no creation data */;
  }
  return ok;
}

}  // namespace

bool RegisterWindowClass(const WindowClassInfo& info) {
  WNDCLASSA wc;
  ZeroMemory(&wc, sizeof wc);
  wc.style = info.style;
  // Fields not set here stay zero, including the background brush.
  wc.lpfnWndProc = Native(info.proc);
  wc.hInstance = static_cast<HINSTANCE>(info.instance);
  wc.hIcon = info.iconId ? LoadIconA(wc.hInstance, MAKEINTRESOURCEA(info.iconId)) : nullptr;
  wc.hCursor = info.arrowCursor ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)) : nullptr;
  wc.lpszClassName = info.name;
  return RegisterClassA(&wc) != 0;
}

WindowHandle CreateWindowOfClass(uint32_t exStyle, const char* className, const char* text, uint32_t style,
                                 int x, int y, int width, int height, WindowHandle parent, uintptr_t id,
                                 InstanceHandle instance) {
  // For a child window, id travels in the menu parameter and becomes its control ID.
  return Wh(CreateWindowExA(exStyle, className, text, style, x, y, width, height, Hw(parent),
                            reinterpret_cast<HMENU>(id), static_cast<HINSTANCE>(instance), nullptr));
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProcA(Hw(window), message, wParam, lParam);
}

intptr_t CallWindowProcedure(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) {
  return CallWindowProcA(Native(proc), Hw(window), message, wParam, lParam);
}

bool DestroyWindowAndChildren(WindowHandle window) { return DestroyWindow(Hw(window)) != 0; }
bool IsWindowHandle(WindowHandle window) { return IsWindow(Hw(window)) != 0; }

WindowHandle CreateDialogFromTemplate(InstanceHandle instance, uint16_t templateId, WindowHandle parent,
                                      DialogProc proc, intptr_t param) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  static TemplateWriter writer;  // the dialog is made before this returns
  // Reset so used_ starts at 0; otherwise this template would be appended after the previous one.
  writer = TemplateWriter();
  // Null for an unknown template ID or one that does not fit in 1024 words.
  if (!t || !BuildTemplate(*t, &writer)) return nullptr;
  return Wh(CreateDialogIndirectParamA(static_cast<HINSTANCE>(instance), writer.Get(), Hw(parent),
                                       NativeDialog(proc), param));
}

intptr_t RunModalDialog(InstanceHandle instance, uint16_t templateId, WindowHandle owner, DialogProc proc,
                        intptr_t param) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  // Each modal dialog gets its own writer, freed after the dialog ends, so a dialog opened from
  // inside this one builds into separate memory; the writer is never constructed, and the zeroed
  // block gives used_ its starting 0.
  TemplateWriter* writer = static_cast<TemplateWriter*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(TemplateWriter)));
  if (!t || !writer) {
    if (writer) HeapFree(GetProcessHeap(), 0, writer);
    // -1 is also what DialogBoxIndirectParamA returns when it fails.
    return -1;
  }
  intptr_t result = -1;
  if (BuildTemplate(*t, writer))
    result = DialogBoxIndirectParamA(static_cast<HINSTANCE>(instance), writer->Get(), Hw(owner),
                                     NativeDialog(proc), param);
  HeapFree(GetProcessHeap(), 0, writer);
  return result;
}

// The dialog is destroyed once control is back in its modal loop, and result becomes
// RunModalDialog's return value.
bool EndModalDialog(WindowHandle dialog, intptr_t result) { return EndDialog(Hw(dialog), result) != 0; }

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return PostMessageA(Hw(window), message, wParam, lParam) != 0;
}

void PostQuit(int exitCode) { PostQuitMessage(exitCode); }

int WaitForMessage(Message* message) {
  MSG msg;
  BOOL r = GetMessageA(&msg, nullptr, 0, 0);
  FromNative(&msg, message);
  // 1 for an ordinary message, 0 for WM_QUIT (whose wParam holds the exit code), -1 on error; a
  // loop runs while the result is 1.
  return r == -1 ? -1 : (r ? 1 : 0);
}

bool PeekForMessage(Message* message, uint32_t removeFlag) {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, removeFlag)) return false;
  FromNative(&msg, message);
  return true;
}

bool TranslateKeys(const Message* message) {
  MSG msg;
  ToNative(message, &msg);
  return TranslateMessage(&msg) != 0;
}

intptr_t DispatchToWindow(const Message* message) {
  MSG msg;
  ToNative(message, &msg);
  return DispatchMessageA(&msg);
}

bool HandleDialogMessage(WindowHandle dialog, Message* message) {
  MSG msg;
  ToNative(message, &msg);
  // True means the dialog has already processed the message, so it must not also be translated and
  // dispatched.
  return IsDialogMessageA(Hw(dialog), &msg) != 0;
}

bool IsVisible(WindowHandle window) { return IsWindowVisible(Hw(window)) != 0; }
// EnableWindow reports whether the window was disabled before the call, not whether the call
// worked, and this returns that.
bool EnableInput(WindowHandle window, bool enable) { return EnableWindow(Hw(window), enable) != 0; }
bool IsEnabled(WindowHandle window) { return IsWindowEnabled(Hw(window)) != 0; }
void UpdateNow(WindowHandle window) { UpdateWindow(Hw(window)); }
// A null rectangle marks the whole client area.
void InvalidateWindow(WindowHandle window, bool erase) { InvalidateRect(Hw(window), nullptr, erase); }
void RedrawWithFlags(WindowHandle window, uint32_t flags) { RedrawWindow(Hw(window), nullptr, nullptr, flags); }

bool SetText(WindowHandle window, const char* text) { return SetWindowTextA(Hw(window), text) != 0; }
// Returns the number of characters copied, without the terminator; 0 for an empty text as well as
// for a failure.
int GetText(WindowHandle window, char* buffer, int capacity) { return GetWindowTextA(Hw(window), buffer, capacity); }
int TextLength(WindowHandle window) { return GetWindowTextLengthA(Hw(window)); }
bool SetItemText(WindowHandle dialog, int id, const char* text) { return SetDlgItemTextA(Hw(dialog), id, text) != 0; }
int GetItemText(WindowHandle dialog, int id, char* buffer, int capacity) {
  return static_cast<int>(GetDlgItemTextA(Hw(dialog), id, buffer, capacity));
}

WindowHandle DialogItem(WindowHandle dialog, int id) { return Wh(GetDlgItem(Hw(dialog), id)); }
int ControlId(WindowHandle window) { return GetDlgCtrlID(Hw(window)); }
WindowHandle ParentOf(WindowHandle window) { return Wh(GetParent(Hw(window))); }
WindowHandle RelatedWindow(WindowHandle window, uint32_t relation) { return Wh(GetWindow(Hw(window), relation)); }
int ClassNameOf(WindowHandle window, char* buffer, int capacity) { return GetClassNameA(Hw(window), buffer, capacity); }

WindowHandle SetFocusTo(WindowHandle window) { return Wh(SetFocus(Hw(window))); }
WindowHandle FocusedWindow() { return Wh(GetFocus()); }
bool MakeForeground(WindowHandle window) { return SetForegroundWindow(Hw(window)) != 0; }
WindowHandle ForegroundWindow() { return Wh(GetForegroundWindow()); }

// On 32-bit builds the headers define GetWindowLongPtrA and SetWindowLongPtrA as GetWindowLongA
// and SetWindowLongA, which resolve here to the looked-up variables.
intptr_t WindowLong(WindowHandle window, int index) { return GetWindowLongPtrA(Hw(window), index); }
intptr_t SetWindowLongValue(WindowHandle window, int index, intptr_t value) {
  return SetWindowLongPtrA(Hw(window), index, value);
}

bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  return MoveWindow(Hw(window), x, y, width, height, repaint) != 0;
}

bool SetWindowPosition(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                       uint32_t flags) {
  return SetWindowPos(Hw(window), Hw(insertAfter), x, y, width, height, flags) != 0;
}

// Rect keeps RECT's order: left, top, right, bottom.
bool ClientRect(WindowHandle window, Rect* rect) {
  RECT r;
  if (!GetClientRect(Hw(window), &r)) return false;
  *rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool WindowRect(WindowHandle window, Rect* rect) {
  RECT r;
  if (!GetWindowRect(Hw(window), &r)) return false;
  *rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool ScreenToClientRect(WindowHandle window, Rect* rect) {
  POINT p[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  // MapWindowPoints returns 0 both on failure and for a mapping whose offset is zero (a client
  // area starting at screen 0,0), so the last error, cleared first, tells them apart.
  SetLastError(0);
  if (!MapWindowPoints(nullptr, Hw(window), p, 2) && GetLastError() != 0) return false;
  *rect = Rect{p[0].x, p[0].y, p[1].x, p[1].y};
  return true;
}

bool AdjustRectForStyle(Rect* rect, uint32_t style, uint32_t exStyle) {
  RECT r{rect->left, rect->top, rect->right, rect->bottom};
  // FALSE means no menu bar is counted; the rectangle grows from a client area to the whole
  // window.
  if (!AdjustWindowRectEx(&r, style, FALSE, exStyle)) return false;
  *rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return SendDlgItemMessageA(Hw(dialog), id, message, wParam, lParam);
}

bool CheckButton(WindowHandle dialog, int id, uint32_t state) { return CheckDlgButton(Hw(dialog), id, state) != 0; }
uint32_t ButtonChecked(WindowHandle dialog, int id) { return IsDlgButtonChecked(Hw(dialog), id); }
// Checks checkId and clears every other radio button with an ID from firstId to lastId.
bool CheckRadio(WindowHandle dialog, int firstId, int lastId, int checkId) {
  return CheckRadioButton(Hw(dialog), firstId, lastId, checkId) != 0;
}

}  // namespace plat
