// The simulated window manager: windows, their state and the message queue.
#include "platform/sim/window_manager.h"

#include <algorithm>
#include <cstring>

#include "platform/dialog_templates.h"
#include "platform/sim/machine.h"
#include "platform/sim/paths.h"

namespace sim {

// The single manager is rebuilt whenever the current machine's id differs from the one it was
// built for, so windows, queue, classes and counts never carry over between machines; the shown
// hook is kept across the reset. Pointers to SimWindow objects taken before a machine switch are
// stale after it.
WindowManager& Windows() {
  static WindowManager manager;
  if (manager.machineId != Current().id) {
    auto hook = manager.shownHook;
    manager = WindowManager();
    manager.machineId = Current().id;
    manager.shownHook = hook;
  }
  return manager;
}

// Handles are the keys of the windows map; null, unknown and destroyed handles all give null.
SimWindow* FindWindow(plat::WindowHandle handle) {
  auto& windows = Windows().windows;
  auto it = windows.find(reinterpret_cast<uintptr_t>(handle));
  return it == windows.end() ? nullptr : &it->second;
}

bool IsOwnWindow(plat::WindowHandle window) { return FindWindow(window) != nullptr; }

// The hook is kept when Windows() rebuilds the manager for another machine.
void SetWindowShownHook(std::function<void(plat::WindowHandle)> hook) { Windows().shownHook = std::move(hook); }

namespace wm {

namespace {

SimWindow* WmGet(uintptr_t h) { return FindWindow(HandleOf(h)); }

// Dialog units to pixels, rounded as MapDialogRect does, with the base units Windows gives
// the dialogs' 8-point Arial at 96 dots per inch.
constexpr int kBaseUnitX = 7;
constexpr int kBaseUnitY = 13;
// Rounded to the nearest pixel; e.g. 10 units across give (70 + 2) / 4 = 18 pixels.
int DluX(int v) { return (v * kBaseUnitX + 2) / 4; }
// E.g. 10 units down give (130 + 4) / 8 = 16 pixels.
int DluY(int v) { return (v * kBaseUnitY + 4) / 8; }

}  // namespace

intptr_t Send(uintptr_t h, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  SimWindow* w = WmGet(h);
  // The procedure is called right away, with nothing queued; an unknown window, or one without a
  // procedure, answers 0.
  if (!w || !w->proc) return 0;
  return w->proc(HandleOf(h), message, wParam, lParam);
}

void Post(uintptr_t h, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowManager& m = Windows();
  // The handle is not checked here, and each posted message gets the next value of the manager's
  // time counter.
  m.queue.push_back(plat::Message{HandleOf(h), message, wParam, lParam, ++m.time, {0, 0}});
}

// Queued messages come first in posting order, then a pending quit, then a paint made up for the
// first dirty, visible window in map order. With remove false the message is only copied, so the
// next call returns it again. Quit and paint are made from flags, not queued, so many
// invalidations of one window give a single paint.
bool TakeMessage(plat::Message* message, bool remove) {
  WindowManager& m = Windows();
  if (!m.queue.empty()) {
    *message = m.queue.front();
    if (remove) m.queue.pop_front();
    return true;
  }
  if (m.quitPosted) {
    *message = plat::Message{nullptr, plat::kWmQuit, static_cast<uintptr_t>(m.quitCode), 0, m.time, {0, 0}};
    if (remove) m.quitPosted = false;
    return true;
  }
  for (auto& [h, w] : m.windows) {
    // A hidden window stays dirty and is painted once it and its ancestors are shown.
    if (w.dirty && EffectivelyVisible(h)) {
      *message = plat::Message{HandleOf(h), plat::kWmPaint, 0, 0, m.time, {0, 0}};
      if (remove) w.dirty = false;
      return true;
    }
  }
  return false;
}

// Only child links are followed, so a top-level window owned by another is not its descendant, and
// no window is its own descendant.
bool IsDescendant(uintptr_t ancestor, uintptr_t window) {
  for (SimWindow* w = WmGet(window); w && (w->style & plat::kWsChild); w = WmGet(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

// Climbs child links to the first non-child window, stopping early at a child whose parent is
// gone; an unknown handle comes back unchanged.
uintptr_t Root(uintptr_t h) {
  SimWindow* w = WmGet(h);
  while (w && (w->style & plat::kWsChild) && WmGet(w->parent)) {
    h = w->parent;
    w = WmGet(h);
  }
  return h;
}

bool EffectivelyVisible(uintptr_t h) {
  // Visible only if every window from h up to the first top-level window has the visible style; a
  // chain that breaks before reaching one counts as hidden.
  for (SimWindow* w = WmGet(h); w; w = (w->style & plat::kWsChild) ? WmGet(w->parent) : nullptr) {
    if (!(w->style & plat::kWsVisible)) return false;
    if (!(w->style & plat::kWsChild)) return true;
  }
  return false;
}

bool EffectivelyEnabled(uintptr_t h) {
  // Same walk as for visibility: any disabled window on the way up to the first top-level window
  // makes h disabled.
  for (SimWindow* w = WmGet(h); w; w = (w->style & plat::kWsChild) ? WmGet(w->parent) : nullptr) {
    if (w->style & plat::kWsDisabled) return false;
    if (!(w->style & plat::kWsChild)) return true;
  }
  return false;
}

void NotifyShown(uintptr_t h) {
  SimWindow* w = WmGet(h);
  if (!w || !EffectivelyVisible(h)) return;
  // Plain controls are not announced; only top-level windows and child dialogs are.
  if ((w->style & plat::kWsChild) && !w->isDialog) return;
  WindowManager& m = Windows();
  // Both records are cleared on each announcement, so they start afresh for each newly shown
  // screen.
  m.defaultActionsWithoutProgress = 0;
  m.answeredBoxes.clear();
  RecordEvent("window_shown", {{"class", w->className},
                               {"id", w->id},
                               {"text", w->text},
                               {"screen", DescribeWindow(HandleOf(Root(h)))}});
  // The hook runs after the event is recorded.
  if (m.shownHook) m.shownHook(HandleOf(h));
}

}  // namespace wm

using namespace wm;

namespace {

SimWindow* Get(uintptr_t h) { return FindWindow(HandleOf(h)); }
uintptr_t H(plat::WindowHandle w) { return reinterpret_cast<uintptr_t>(w); }

// Frame widths of the non-client area, from the styles.
plat::Rect NonClient(uint32_t style, uint32_t exStyle) {
  // The frame size comes from the strongest frame style alone: thick 4, dialog or modal 3, plain
  // border 1.
  int frame = 0;
  if (style & plat::kWsThickFrame)
    frame = 4;
  else if ((style & plat::kWsDlgFrame) || (exStyle & plat::kWsExDlgModalFrame))
    frame = 3;
  else if (style & plat::kWsBorder)
    frame = 1;
  if (exStyle & plat::kWsExClientEdge) frame += 2;
  // The caption is counted only when every bit of kWsCaption is set, and it adds only to the top.
  int caption = (style & plat::kWsCaption) == plat::kWsCaption ? 18 : 0;
  // The rectangle holds widths per side, not coordinates; e.g. thick frame, caption and client
  // edge give {6, 24, 6, 6}.
  return plat::Rect{frame, frame + caption, frame, frame};
}

// The screen position of a window's client area origin.
plat::Point ClientOrigin(uintptr_t h) {
  // A top-level window's position is taken as screen coordinates; a child adds its own position
  // and frame to its parent's client origin. E.g. a dialog at (100, 50) with dialog frame and
  // caption has its origin at (103, 71), and a frameless child at (10, 10) inside it has (113,
  // 81).
  SimWindow* w = Get(h);
  if (!w) return {0, 0};
  plat::Rect nc = NonClient(w->style, w->exStyle);
  plat::Point p{w->x + nc.left, w->y + nc.top};
  if (w->style & plat::kWsChild) {
    plat::Point o = ClientOrigin(w->parent);
    p.x += o.x;
    p.y += o.y;
  }
  return p;
}

void BringToFront(uintptr_t h) {
  auto& top = Windows().topLevel;
  auto it = std::find(top.begin(), top.end(), h);
  // Only top-level windows are ordered; children and unknown handles are ignored.
  if (it == top.end()) return;
  top.erase(it);
  top.insert(top.begin(), h);
  // Owned windows stay in front of their owner.
  std::vector<uintptr_t> owned;
  // Only windows owned directly by h are moved; each is put at the very front in turn, ahead of h.
  for (uintptr_t t : top)
    if (t != h && Get(t) && Get(t)->parent == h) owned.push_back(t);
  for (uintptr_t o : owned) {
    top.erase(std::find(top.begin(), top.end(), o));
    top.insert(top.begin(), o);
  }
}

plat::WindowProc ClassProc(const char* className, uint32_t* classStyle) {
  // Registered classes are searched before built-in ones, so a registered name hides a built-in
  // class of the same name; built-in classes get class style 0.
  for (const WindowClassEntry& c : Windows().classes)
    if (SameName(c.name, className)) {
      *classStyle = c.style;
      return c.proc;
    }
  *classStyle = 0;
  return BuiltinClassProc(className);
}

void DestroyTree(uintptr_t h) {
  WindowManager& m = Windows();
  // The order is: owned windows, hide, focus, WM_DESTROY, children, WM_NCDESTROY, unlink. Each
  // step looks the window up again, because any procedure it calls may already have destroyed it.
  if (!Get(h)) return;
  // Owned windows go first.
  std::vector<uintptr_t> owned;
  for (uintptr_t t : m.topLevel)
    if (t != h && Get(t) && Get(t)->parent == h) owned.push_back(t);
  for (uintptr_t o : owned) DestroyTree(o);
  if (SimWindow* w = Get(h)) w->style &= ~plat::kWsVisible;
  // Focus inside the dying tree is cleared before WM_DESTROY, so the procedures never see it
  // pointing at a dead window.
  if (m.focus == h || IsDescendant(h, m.focus)) m.focus = 0;
  Send(h, plat::kWmDestroy, 0, 0);
  if (SimWindow* w = Get(h)) {
    // The list is copied because each child's destruction removes it from this list.
    std::vector<uintptr_t> children = w->children;
    for (uintptr_t c : children) DestroyTree(c);
  }
  Send(h, plat::kWmNcDestroy, 0, 0);
  SimWindow* w = Get(h);
  if (!w) return;
  if (w->style & plat::kWsChild) {
    if (SimWindow* p = Get(w->parent)) {
      auto& c = p->children;
      c.erase(std::remove(c.begin(), c.end(), h), c.end());
    }
  } else {
    m.topLevel.erase(std::remove(m.topLevel.begin(), m.topLevel.end(), h), m.topLevel.end());
  }
  // Foreground passes to the window now at the front of the top-level list, or to none.
  if (m.foreground == h) m.foreground = m.topLevel.empty() ? 0 : m.topLevel.front();
  m.windows.erase(h);
}

constexpr bool ReturnsDialogProcResult(uint32_t message) {
  // For these messages the dialog procedure's own return value is the answer; for the rest, a
  // handled message answers with the value it stored as msgResult.
  return (message >= plat::kWmCtlColorMsgBox && message <= plat::kWmCtlColorStatic) ||
         message == plat::kWmInitDialog || message == 0x0039 /* WM_COMPAREITEM */ ||
         message == 0x002E /* WM_VKEYTOITEM */ || message == 0x002F /* WM_CHARTOITEM */ ||
         message == 0x0037 /* WM_QUERYDRAGICON */;
}

uintptr_t FindDefaultButton(uintptr_t dialog) {
  SimWindow* d = Get(dialog);
  if (!d) return 0;
  // The first push button with the default style in child order wins; visible nested control
  // dialogs are searched when they are reached.
  for (uintptr_t c : d->children) {
    SimWindow* w = Get(c);
    if (!w) continue;
    if (SameName(w->className, plat::kButtonClass) && (w->style & plat::kBsTypeMask) == plat::kBsDefPushButton)
      return c;
    if (w->isDialog && (w->style & plat::kDsControl) && (w->style & plat::kWsVisible))
      if (uintptr_t found = FindDefaultButton(c)) return found;
  }
  return 0;
}

// The dialog manager's window procedure: the dialog procedure first, then the defaults.
intptr_t VZ_WINAPI DialogManagerProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam) {
  SimWindow* w = FindWindow(window);
  if (!w) return 0;
  plat::DialogProc proc = w->dialogProc;
  // A nonzero result from the dialog procedure means it handled the message, so the defaults below
  // run only on 0.
  intptr_t r = proc ? proc(window, message, wParam, lParam) : 0;
  // Looked up again because the dialog procedure may have destroyed the dialog.
  w = FindWindow(window);
  if (!w) return r;
  if (r) return ReturnsDialogProcResult(message) ? r : w->msgResult;
  switch (message) {
    case plat::kWmClose:
      // Closing is turned into a posted click of the cancel button, which the dialog procedure
      // then handles; the handle is null if no such item exists.
      Post(H(window), plat::kWmCommand, plat::MakeLong(plat::kIdCancelButton, plat::kBnClicked),
           reinterpret_cast<intptr_t>(plat::DialogItem(window, plat::kIdCancelButton)));
      return 0;
    case plat::kDmGetDefId: {
      // An id set through kDmSetDefId wins over searching for a default-style button; 0 means
      // there is no default.
      if (w->defaultId) return plat::MakeLong(w->defaultId, plat::kDcHasDefId);
      uintptr_t b = FindDefaultButton(H(window));
      return b ? plat::MakeLong(Get(b)->id, plat::kDcHasDefId) : 0;
    }
    case plat::kDmSetDefId:
      w->defaultId = static_cast<int>(wParam);
      return 1;
    case plat::kWmInitDialog:
      return 0;
    default:
      // Colour messages the dialog procedure leaves unhandled answer 0, not the default window
      // procedure's result.
      if (message >= plat::kWmCtlColorMsgBox && message <= plat::kWmCtlColorStatic) return 0;
      return plat::DefaultWindowProc(window, message, wParam, lParam);
  }
}

uintptr_t Create(uint32_t exStyle, const char* className, const char* text, uint32_t style, int x, int y,
                 int width, int height, uintptr_t parent, uintptr_t id) {
  WindowManager& m = Windows();
  uint32_t classStyle;
  plat::WindowProc proc = ClassProc(className ? className : "", &classStyle);
  if (!proc) return 0;
  // A child needs a live parent; a top-level window may have none, but any parent it names must
  // exist.
  if ((style & plat::kWsChild) && !Get(parent)) return 0;
  if (parent && !Get(parent)) return 0;
  SimWindow w;
  // Handles go up in steps of four and are never reused while this manager lives.
  w.handle = m.nextHandle;
  m.nextHandle += 4;
  w.className = className;
  w.text = text ? text : "";
  w.style = style;
  w.exStyle = exStyle;
  w.x = x;
  w.y = y;
  w.width = width;
  w.height = height;
  w.parent = parent;
  // Only children keep an id; for top-level windows the id argument is ignored.
  w.id = (style & plat::kWsChild) ? static_cast<int>(id) : 0;
  w.proc = proc;
  uintptr_t h = w.handle;
  // The window is entered and linked before WM_CREATE so its procedure can find itself; -1 from
  // WM_CREATE tears it down again and creation fails.
  m.windows[h] = w;
  if (style & plat::kWsChild)
    Get(parent)->children.push_back(h);
  else
    m.topLevel.insert(m.topLevel.begin(), h);
  if (Send(h, plat::kWmCreate, 0, 0) == -1) {
    DestroyTree(h);
    return 0;
  }
  // The create handler may have destroyed the window itself.
  if (!Get(h)) return 0;
  if (style & plat::kWsVisible) {
    Get(h)->dirty = true;
    // Only a visible top-level window becomes foreground and is announced; a visible child is just
    // marked dirty.
    if (!(style & plat::kWsChild)) {
      BringToFront(h);
      m.foreground = h;
      NotifyShown(h);
    }
  }
  return h;
}

}  // namespace

std::string DescribeWindow(plat::WindowHandle window);

void ShowOwnWindow(plat::WindowHandle window, int command) {
  uintptr_t h = reinterpret_cast<uintptr_t>(window);
  SimWindow* w = Get(h);
  if (!w) return;
  bool wasVisible = (w->style & plat::kWsVisible) != 0;
  // kSwShowNa and any unknown command only add the visible style, leaving minimized and maximized
  // as they are.
  switch (command) {
    case plat::kSwHide:
      w->style &= ~plat::kWsVisible;
      break;
    case plat::kSwMinimize:
      w->style = (w->style | plat::kWsVisible | plat::kWsMinimize) & ~plat::kWsMaximize;
      break;
    case plat::kSwMaximize:
      w->style = (w->style | plat::kWsVisible | plat::kWsMaximize) & ~plat::kWsMinimize;
      break;
    case plat::kSwShowNormal:
    case plat::kSwRestore:
      w->style = (w->style | plat::kWsVisible) & ~(plat::kWsMinimize | plat::kWsMaximize);
      break;
    default:
      w->style |= plat::kWsVisible;
      break;
  }
  bool visible = (w->style & plat::kWsVisible) != 0;
  WindowManager& m = Windows();
  // Hiding takes focus away from the window and anything inside it.
  if (!visible && (m.focus == h || IsDescendant(h, m.focus))) m.focus = 0;
  // WM_SHOWWINDOW is sent only when visibility actually changes, and the procedure may destroy the
  // window in response.
  if (visible != wasVisible) Send(h, plat::kWmShowWindow, visible ? 1 : 0, 0);
  if (!Get(h) || !visible) return;
  Get(h)->dirty = true;
  // kSwShowNa shows a window without bringing it to the front or making it foreground.
  if (!(Get(h)->style & plat::kWsChild) && command != plat::kSwShowNa) {
    BringToFront(h);
    m.foreground = h;
  }
  // Only a change from hidden to shown is announced, so showing a shown window again is silent.
  if (!wasVisible) NotifyShown(h);
}

plat::WindowHandle FindOwnWindowOfClass(const char* className) {
  // Searched front to back, so the frontmost window of the class is found.
  for (uintptr_t h : Windows().topLevel)
    if (SimWindow* w = Get(h); w && SameName(w->className, className ? className : "")) return HandleOf(h);
  return nullptr;
}

}  // namespace sim

namespace plat {

using sim::SimWindow;
using sim::Windows;
using sim::wm::Post;
using sim::wm::Send;

namespace {

SimWindow* W(WindowHandle h) { return sim::FindWindow(h); }
uintptr_t H(WindowHandle w) { return reinterpret_cast<uintptr_t>(w); }

}  // namespace

bool RegisterWindowClass(const WindowClassInfo& info) {
  // A class needs a name and a procedure, and a name already registered is refused.
  if (!info.name || !info.proc) return false;
  for (const sim::WindowClassEntry& c : Windows().classes)
    if (sim::SameName(c.name, info.name)) return false;
  Windows().classes.push_back(sim::WindowClassEntry{info.name, info.style, info.proc});
  return true;
}

WindowHandle CreateWindowOfClass(uint32_t exStyle, const char* className, const char* text, uint32_t style,
                                 int x, int y, int width, int height, WindowHandle parent, uintptr_t id,
                                 InstanceHandle) {
  // A null parent becomes handle 0.
  return sim::HandleOf(sim::Create(exStyle, className, text, style, x, y, width, height, H(parent), id));
}

intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  SimWindow* w = W(window);
  if (!w) return 0;
  switch (message) {
    case kWmSetText:
      // A null string sets the text to empty.
      w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      return 1;
    case kWmGetText: {
      if (wParam == 0 || !lParam) return 0;
      // At most wParam - 1 characters are copied and the buffer is always terminated; e.g. text
      // "Hello" with wParam 4 gives "Hel" and returns 3.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = 0;
      return static_cast<intptr_t>(n);
    }
    case kWmGetTextLength:
      return static_cast<intptr_t>(w->text.size());
    case kWmSetFont:
      w->font = wParam;
      return 0;
    case kWmGetFont:
      return static_cast<intptr_t>(w->font);
    case kWmPaint:
      w->dirty = false;
      return 0;
    case kWmClose:
      DestroyWindowAndChildren(window);
      return 0;
    case kWmSysCommand:
      // The low four bits of the command are masked off before comparing.
      if ((wParam & 0xFFF0) == kScClose) Send(H(window), kWmClose, 0, 0);
      if ((wParam & 0xFFF0) == kScMinimize) sim::ShowOwnWindow(window, kSwMinimize);
      if ((wParam & 0xFFF0) == kScRestore) sim::ShowOwnWindow(window, kSwRestore);
      if ((wParam & 0xFFF0) == kScMaximize) sim::ShowOwnWindow(window, kSwMaximize);
      return 0;
    case kWmEraseBkgnd:
      // Answering 1 reports the background as erased.
      return 1;
    default:
      return 0;
  }
}

intptr_t CallWindowProcedure(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

bool DestroyWindowAndChildren(WindowHandle window) {
  if (!W(window)) return false;
  sim::DestroyTree(H(window));
  return true;
}

bool IsWindowHandle(WindowHandle window) { return W(window) != nullptr; }

WindowHandle CreateDialogFromTemplate(InstanceHandle, uint16_t templateId, WindowHandle parent, DialogProc proc,
                                      intptr_t param) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  if (!t) return nullptr;
  uint32_t style = t->style;
  // A modal-frame dialog also gets the modal-frame extended style, so NonClient counts a 3-pixel
  // frame for it.
  uint32_t exStyle = t->exStyle | ((style & kDsModalFrame) ? kWsExDlgModalFrame : 0);
  // The template size is the client area; e.g. 200 by 100 units give 350 by 163 pixels, which a
  // dialog frame and caption grow to 356 by 187.
  Rect r{0, 0, sim::wm::DluX(t->cx), sim::wm::DluY(t->cy)};
  AdjustRectForStyle(&r, style, exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = sim::wm::DluX(t->x), y = sim::wm::DluY(t->y);
  if (style & kDsCenter) {
    // A centred dialog ignores the template position; otherwise a top-level dialog with a parent
    // is placed relative to the parent's client origin.
    x = (ScreenWidth() - width) / 2;
    y = (ScreenHeight() - height) / 2;
  } else if (!(style & kWsChild) && parent) {
    Point o = sim::ClientOrigin(H(parent));
    x += o.x;
    y += o.y;
  }
  // The dialog is created hidden so it is not announced before its controls exist; the template's
  // visible style is applied at the end.
  uintptr_t h = sim::Create(exStyle, "#32770", t->caption, style & ~kWsVisible, x, y, width, height, H(parent), 0);
  if (!h) return nullptr;
  SimWindow* d = sim::Get(h);
  d->isDialog = true;
  d->dialogProc = proc;
  // The procedure is replaced after creation, so WM_CREATE went to the dialog class's own
  // procedure and every later message goes through the dialog manager.
  d->proc = sim::DialogManagerProc;
  // The font value is 0xF0170000 plus the template id, e.g. template 101 gives 0xF0170065, and is
  // sent to the dialog and to every control.
  uintptr_t font = (style & kDsSetFont) ? 0xF0170000u + templateId : 0;
  if (font) Send(h, kWmSetFont, font, 0);
  uintptr_t firstTab = 0;
  for (uint16_t i = 0; i < t->itemCount; ++i) {
    const DialogItemTemplate& it = t->items[i];
    uintptr_t c = sim::Create(0, it.className, it.text, it.style, sim::wm::DluX(it.x), sim::wm::DluY(it.y),
                              sim::wm::DluX(it.cx), sim::wm::DluY(it.cy), h, it.id);
    // A control whose creation fails is skipped and the rest are still made.
    if (!c) continue;
    if (font) Send(c, kWmSetFont, font, 0);
    // The first control that takes tab stops and is not disabled is passed with WM_INITDIALOG and
    // may receive focus.
    if (!firstTab && (it.style & kWsTabStop) && !(it.style & kWsDisabled)) firstTab = c;
  }
  intptr_t r0 = Send(h, kWmInitDialog, firstTab, param);
  // The dialog procedure may destroy the dialog while initializing.
  if (!sim::Get(h)) return nullptr;
  // A nonzero WM_INITDIALOG result puts focus on the first tab stop.
  if (r0 && firstTab && sim::Get(firstTab)) SetFocusTo(sim::HandleOf(firstTab));
  if (style & kWsVisible) sim::ShowOwnWindow(sim::HandleOf(h), kSwShowNormal);
  return sim::HandleOf(h);
}

intptr_t RunModalDialog(InstanceHandle instance, uint16_t templateId, WindowHandle owner, DialogProc proc,
                        intptr_t param) {
  // The dialog is owned by the owner's top-level window, and only that window is disabled while
  // the dialog runs.
  uintptr_t ownerTop = owner ? sim::wm::Root(H(owner)) : 0;
  if (ownerTop && !sim::Get(ownerTop)) ownerTop = 0;
  WindowHandle dialog = CreateDialogFromTemplate(instance, templateId, sim::HandleOf(ownerTop), proc, param);
  // -1 means the dialog could not be created or destroyed itself while initializing.
  if (!dialog) return -1;
  bool ownerWasEnabled = ownerTop && IsEnabled(sim::HandleOf(ownerTop));
  if (ownerWasEnabled) EnableInput(sim::HandleOf(ownerTop), false);
  SimWindow* d = W(dialog);
  // A dialog ended during WM_INITDIALOG is never shown.
  if (d && !d->ended && !(d->style & kWsVisible)) sim::ShowOwnWindow(dialog, kSwShowNormal);
  // The loop ends when the dialog is ended or destroyed, so a destroyed dialog returns 0.
  while ((d = W(dialog)) && !d->ended) {
    Message m;
    if (!sim::wm::TakeMessage(&m, true)) {
      // With no message to take, UserIdle gets a turn.
      sim::wm::UserIdle();
      continue;
    }
    if (m.message == kWmQuit) {
      // The loop ends; the quit message stays for the loop outside.
      PostQuit(static_cast<int>(m.wParam));
      break;
    }
    // Messages for other windows are not taken by the dialog and are dispatched here instead.
    if (!HandleDialogMessage(dialog, &m)) {
      TranslateKeys(&m);
      DispatchToWindow(&m);
    }
  }
  intptr_t result = (d && d->ended) ? d->endResult : 0;
  // The owner is enabled again only if the dialog disabled it and it still exists.
  if (ownerWasEnabled && sim::Get(ownerTop)) EnableInput(sim::HandleOf(ownerTop), true);
  if (W(dialog)) DestroyWindowAndChildren(dialog);
  if (ownerTop && sim::Get(ownerTop)) MakeForeground(sim::HandleOf(ownerTop));
  return result;
}

bool EndModalDialog(WindowHandle dialog, intptr_t result) {
  SimWindow* d = W(dialog);
  if (!d || !d->isDialog) return false;
  // Only the flag and the result are set, and the dialog is hidden; RunModalDialog's loop sees the
  // flag and destroys the dialog.
  d->ended = true;
  d->endResult = result;
  sim::ShowOwnWindow(dialog, kSwHide);
  return true;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A null window is queued as is; a non-null unknown window is refused.
  if (window && !W(window)) return false;
  Post(H(window), message, wParam, lParam);
  return true;
}

void PostQuit(int exitCode) {
  // A flag, not a queued message, so several quits collapse into one carrying the last code,
  // delivered only once the queue is empty.
  Windows().quitPosted = true;
  Windows().quitCode = exitCode;
}

int WaitForMessage(Message* message) {
  // UserIdle runs between empty tries; the result is 0 only for a quit.
  sim::Windows().emptyLooks = 0;
  while (!sim::wm::TakeMessage(message, true)) sim::wm::UserIdle();
  return message->message == kWmQuit ? 0 : 1;
}

bool PeekForMessage(Message* message, uint32_t removeFlag) {
  ++sim::Current().messagePumps;
  sim::WindowManager& windows = sim::Windows();
  // The first peek only checks for a message; two empty peeks in a row give UserWhileBusy a turn,
  // and the second take may then find what it produced.
  if (sim::wm::TakeMessage(message, false)) {
    windows.emptyLooks = 0;
  } else if (++windows.emptyLooks >= 2) {
    sim::wm::UserWhileBusy();
  }
  return sim::wm::TakeMessage(message, (removeFlag & kPmRemove) != 0);
}

bool TranslateKeys(const Message* message) {
  // No character messages are made; the result only reports whether this is a key message.
  return message->message == kWmKeyDown || message->message == kWmKeyUp;
}

intptr_t DispatchToWindow(const Message* message) {
  SimWindow* w = W(message->window);
  if (!w) return 0;
  // Clears the flag for paints taken without removal, which TakeMessage left dirty.
  if (message->message == kWmPaint) w->dirty = false;
  return Send(H(message->window), message->message, message->wParam, message->lParam);
}

namespace {

// The control of a dialog, its own or one of a nested control dialog's, with that id.
uintptr_t FindItemDeep(uintptr_t dialog, int id) {
  SimWindow* d = sim::Get(dialog);
  if (!d) return 0;
  // Direct controls are searched before nested control dialogs, so a direct control wins over a
  // nested one with the same id.
  for (uintptr_t c : d->children)
    if (SimWindow* w = sim::Get(c); w && w->id == id && !w->isDialog) return c;
  for (uintptr_t c : d->children)
    if (SimWindow* w = sim::Get(c); w && w->isDialog && (w->style & kDsControl))
      if (uintptr_t f = FindItemDeep(c, id)) return f;
  return 0;
}

bool IsPushButton(SimWindow* w) {
  if (!w || !sim::SameName(w->className, kButtonClass)) return false;
  uint32_t type = w->style & kBsTypeMask;
  return type == kBsPushButton || type == kBsDefPushButton;
}

}  // namespace

bool HandleDialogMessage(WindowHandle dialog, Message* message) {
  uintptr_t d = H(dialog);
  uintptr_t target = H(message->window);
  // Messages for windows outside the dialog are left to the caller.
  if (!sim::Get(d) || !target) return false;
  if (target != d && !sim::wm::IsDescendant(d, target)) return false;
  if (message->message == kWmKeyDown && (message->wParam == kVkReturn || message->wParam == kVkEscape)) {
    int id;
    uintptr_t control;
    if (message->wParam == kVkReturn) {
      uintptr_t focus = Windows().focus;
      // Return presses a focused push button inside the dialog; otherwise the default id from
      // kDmGetDefId, or the OK button's id when there is none.
      if (focus && (focus == d || sim::wm::IsDescendant(d, focus)) && IsPushButton(sim::Get(focus))) {
        control = focus;
        id = sim::Get(focus)->id;
      } else {
        intptr_t def = Send(d, kDmGetDefId, 0, 0);
        // E.g. a default answer of MakeLong(5, kDcHasDefId) gives id 5.
        id = HighWord(static_cast<uintptr_t>(def)) == kDcHasDefId ? static_cast<int>(LowWord(def)) : kIdOkButton;
        control = FindItemDeep(d, id);
      }
    } else {
      id = kIdCancelButton;
      control = FindItemDeep(d, id);
    }
    // A disabled button is not pressed by its key.
    if (control && !sim::wm::EffectivelyEnabled(control)) return true;
    // The click is sent even when no control has the id, with a zero handle.
    Send(d, kWmCommand, MakeLong(static_cast<uint32_t>(id), kBnClicked), static_cast<intptr_t>(control));
    return true;
  }
  // Return and Escape characters are swallowed so they never reach a control.
  if (message->message == kWmChar && (message->wParam == kVkReturn || message->wParam == kVkEscape)) return true;
  TranslateKeys(message);
  DispatchToWindow(message);
  return true;
}

bool IsVisible(WindowHandle window) { return sim::wm::EffectivelyVisible(H(window)); }

bool EnableInput(WindowHandle window, bool enable) {
  SimWindow* w = W(window);
  if (!w) return false;
  bool wasDisabled = (w->style & kWsDisabled) != 0;
  // Returns the earlier disabled state; when nothing changes, no message is sent and nothing is
  // marked dirty.
  if (wasDisabled == !enable) return wasDisabled;
  if (enable)
    w->style &= ~kWsDisabled;
  else
    w->style |= kWsDisabled;
  w->dirty = true;
  // Disabling takes focus away from the window and anything inside it.
  if (!enable && (Windows().focus == H(window) || sim::wm::IsDescendant(H(window), Windows().focus)))
    Windows().focus = 0;
  Send(H(window), kWmEnable, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsEnabled(WindowHandle window) {
  SimWindow* w = W(window);
  return w && !(w->style & kWsDisabled);
}

void UpdateNow(WindowHandle window) {
  SimWindow* w = W(window);
  if (w && w->dirty && IsVisible(window)) {
    // The flag is cleared before painting, so a procedure that invalidates again stays dirty.
    w->dirty = false;
    Send(H(window), kWmPaint, 0, 0);
  }
}

void InvalidateWindow(WindowHandle window, bool) {
  if (SimWindow* w = W(window)) w->dirty = true;
}

void RedrawWithFlags(WindowHandle window, uint32_t flags) {
  SimWindow* w = W(window);
  if (!w) return;
  if (flags & kRdwInvalidate) w->dirty = true;
  if (flags & kRdwAllChildren) {
    // Children are copied because their handlers may change the list, and the same flags apply all
    // the way down.
    std::vector<uintptr_t> children = w->children;
    for (uintptr_t c : children) RedrawWithFlags(sim::HandleOf(c), flags);
  }
  if (flags & kRdwUpdateNow) UpdateNow(window);
}

bool SetText(WindowHandle window, const char* text) {
  if (!W(window)) return false;
  // True only if the procedure answers nonzero, as DefaultWindowProc does.
  return Send(H(window), kWmSetText, 0, reinterpret_cast<intptr_t>(text ? text : "")) != 0;
}

int GetText(WindowHandle window, char* buffer, int capacity) {
  // The buffer is terminated first, so even a failed call leaves it empty.
  if (capacity > 0) buffer[0] = 0;
  if (!W(window) || capacity <= 0) return 0;
  return static_cast<int>(Send(H(window), kWmGetText, static_cast<uintptr_t>(capacity), reinterpret_cast<intptr_t>(buffer)));
}

// An unknown window answers 0 because Send finds no procedure.
int TextLength(WindowHandle window) { return static_cast<int>(Send(H(window), kWmGetTextLength, 0, 0)); }

bool SetItemText(WindowHandle dialog, int id, const char* text) { return SetText(DialogItem(dialog, id), text); }

int GetItemText(WindowHandle dialog, int id, char* buffer, int capacity) {
  return GetText(DialogItem(dialog, id), buffer, capacity);
}

WindowHandle DialogItem(WindowHandle dialog, int id) {
  SimWindow* d = W(dialog);
  if (!d) return nullptr;
  // Only direct children are searched, unlike FindItemDeep.
  for (uintptr_t c : d->children)
    if (SimWindow* w = sim::Get(c); w && w->id == id) return sim::HandleOf(c);
  return nullptr;
}

int ControlId(WindowHandle window) {
  SimWindow* w = W(window);
  return w ? w->id : 0;
}

WindowHandle ParentOf(WindowHandle window) {
  SimWindow* w = W(window);
  // For a top-level window this is its owner; null unless that window still exists.
  return w && sim::Get(w->parent) ? sim::HandleOf(w->parent) : nullptr;
}

WindowHandle RelatedWindow(WindowHandle window, uint32_t relation) {
  SimWindow* w = W(window);
  if (!w) return nullptr;
  switch (relation) {
    case kGwChild:
      // The first child in creation order.
      return w->children.empty() ? nullptr : sim::HandleOf(w->children.front());
    case kGwOwner:
      return (w->style & kWsChild) || !sim::Get(w->parent) ? nullptr : sim::HandleOf(w->parent);
    case kGwHwndNext: {
      const std::vector<uintptr_t>* list = &Windows().topLevel;
      // The next window is the one behind it in the top-level order, or the next sibling in
      // creation order for a child.
      if (w->style & kWsChild) list = &sim::Get(w->parent)->children;
      auto it = std::find(list->begin(), list->end(), H(window));
      if (it == list->end() || ++it == list->end()) return nullptr;
      return sim::HandleOf(*it);
    }
    default:
      return nullptr;
  }
}

int ClassNameOf(WindowHandle window, char* buffer, int capacity) {
  if (capacity > 0) buffer[0] = 0;
  SimWindow* w = W(window);
  if (!w || capacity <= 0) return 0;
  // The copy is cut to capacity - 1 characters and terminated.
  size_t n = std::min(w->className.size(), static_cast<size_t>(capacity) - 1);
  memcpy(buffer, w->className.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

WindowHandle SetFocusTo(WindowHandle window) {
  sim::WindowManager& m = Windows();
  uintptr_t previous = m.focus;
  // A non-null unknown window is refused; a null one clears focus.
  if (window && !W(window)) return nullptr;
  // Focusing the focused window again sends no messages.
  if (previous == H(window)) return sim::HandleOf(previous);
  m.focus = H(window);
  // The old window hears WM_KILLFOCUS before the new one hears WM_SETFOCUS, and focus is already
  // moved when both run.
  if (previous) Send(previous, kWmKillFocus, H(window), 0);
  if (window) Send(H(window), kWmSetFocus, previous, 0);
  // The previous window is returned only if it survived the focus messages.
  return sim::Get(previous) ? sim::HandleOf(previous) : nullptr;
}

WindowHandle FocusedWindow() { return sim::Get(Windows().focus) ? sim::HandleOf(Windows().focus) : nullptr; }

bool MakeForeground(WindowHandle window) {
  if (!W(window)) return false;
  // Foreground is always a root window, so giving it to a control makes its dialog or frame
  // foreground.
  uintptr_t root = sim::wm::Root(H(window));
  sim::BringToFront(root);
  Windows().foreground = root;
  return true;
}

WindowHandle ForegroundWindow() {
  return sim::Get(Windows().foreground) ? sim::HandleOf(Windows().foreground) : nullptr;
}

intptr_t WindowLong(WindowHandle window, int index) {
  SimWindow* w = W(window);
  if (!w) return 0;
  switch (index) {
    case kGwlStyle: return static_cast<intptr_t>(w->style);
    case kGwlExStyle: return static_cast<intptr_t>(w->exStyle);
    case kGwlUserData: return w->userData;
    case kGwlId: return w->id;
    case kGwlWndProc: return reinterpret_cast<intptr_t>(w->proc);
    // The message result is read only for dialogs.
    case kDwlMsgResult: return w->isDialog ? w->msgResult : 0;
    default: return 0;
  }
}

intptr_t SetWindowLongValue(WindowHandle window, int index, intptr_t value) {
  SimWindow* w = W(window);
  if (!w) return 0;
  // The old value is read first; an unknown index changes nothing and returns 0.
  intptr_t previous = WindowLong(window, index);
  switch (index) {
    case kGwlStyle: w->style = static_cast<uint32_t>(value); break;
    case kGwlExStyle: w->exStyle = static_cast<uint32_t>(value); break;
    case kGwlUserData: w->userData = value; break;
    case kGwlId: w->id = static_cast<int>(value); break;
    case kGwlWndProc: w->proc = reinterpret_cast<WindowProc>(value); break;
    case kDwlMsgResult:
      if (w->isDialog) w->msgResult = value;
      break;
    default: return 0;
  }
  return previous;
}

bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  // Moving never changes the stacking order.
  return SetWindowPosition(window, nullptr, x, y, width, height, kSwpNoZOrder | (repaint ? 0 : 0));
}

bool SetWindowPosition(WindowHandle window, WindowHandle, int x, int y, int width, int height, uint32_t flags) {
  SimWindow* w = W(window);
  if (!w) return false;
  if (!(flags & kSwpNoMove)) {
    w->x = x;
    w->y = y;
  }
  if (!(flags & kSwpNoSize)) {
    // Negative sizes are stored as 0.
    w->width = std::max(0, width);
    w->height = std::max(0, height);
  }
  w->dirty = true;
  // Only top-level windows are brought to the front, and only without kSwpNoZOrder.
  if (!(flags & kSwpNoZOrder) && !(w->style & kWsChild)) sim::BringToFront(H(window));
  if (!(flags & kSwpNoSize)) {
    Rect c;
    ClientRect(window, &c);
    // WM_SIZE carries the client size; e.g. 200 by 100 with thick frame and caption gives 192 by
    // 74.
    Send(H(window), kWmSize, 0, MakeLong(static_cast<uint32_t>(c.right), static_cast<uint32_t>(c.bottom)));
  }
  if (flags & kSwpShowWindow) sim::ShowOwnWindow(window, kSwShowNa);
  if (flags & kSwpHideWindow) sim::ShowOwnWindow(window, kSwHide);
  return true;
}

bool ClientRect(WindowHandle window, Rect* rect) {
  SimWindow* w = W(window);
  if (!w) return false;
  Rect nc = sim::NonClient(w->style, w->exStyle);
  *rect = Rect{0, 0, std::max(0, w->width - nc.left - nc.right), std::max(0, w->height - nc.top - nc.bottom)};
  return true;
}

bool WindowRect(WindowHandle window, Rect* rect) {
  SimWindow* w = W(window);
  if (!w) return false;
  Point o{0, 0};
  // A child's window rectangle is placed in screen coordinates through its parent's client origin.
  if (w->style & kWsChild) o = sim::ClientOrigin(w->parent);
  *rect = Rect{o.x + w->x, o.y + w->y, o.x + w->x + w->width, o.y + w->y + w->height};
  return true;
}

bool ScreenToClientRect(WindowHandle window, Rect* rect) {
  if (!W(window)) return false;
  Point o = sim::ClientOrigin(reinterpret_cast<uintptr_t>(window));
  *rect = Rect{rect->left - o.x, rect->top - o.y, rect->right - o.x, rect->bottom - o.y};
  return true;
}

bool AdjustRectForStyle(Rect* rect, uint32_t style, uint32_t exStyle) {
  // Grows a client rectangle into a window rectangle; e.g. {0, 0, 350, 163} with dialog frame and
  // caption becomes {-3, -21, 353, 166}.
  Rect nc = sim::NonClient(style, exStyle);
  rect->left -= nc.left;
  rect->top -= nc.top;
  rect->right += nc.right;
  rect->bottom += nc.bottom;
  return true;
}

intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowHandle item = DialogItem(dialog, id);
  return item ? Send(H(item), message, wParam, lParam) : 0;
}

bool CheckButton(WindowHandle dialog, int id, uint32_t state) {
  WindowHandle item = DialogItem(dialog, id);
  if (!item) return false;
  Send(H(item), kBmSetCheck, state, 0);
  return true;
}

uint32_t ButtonChecked(WindowHandle dialog, int id) {
  return static_cast<uint32_t>(SendItemMessage(dialog, id, kBmGetCheck, 0, 0));
}

bool CheckRadio(WindowHandle dialog, int firstId, int lastId, int checkId) {
  if (!W(dialog)) return false;
  // Ids with no control are skipped; every other control in the range is set or cleared, and an
  // empty range only returns true.
  for (int id = firstId; id <= lastId; ++id)
    if (WindowHandle item = DialogItem(dialog, id)) Send(H(item), kBmSetCheck, id == checkId ? kBstChecked : 0, 0);
  return true;
}

}  // namespace plat
