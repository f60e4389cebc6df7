// The simulated window manager: the installer's windows with their real state (class, id,
// text, styles, geometry, parent and children in z-order, check state, focus, user data,
// procedure), one message queue, and the simulated user who acts whenever the installer
// waits for input. platform/windows.h is implemented over it on the host.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/windows.h"

namespace sim {

struct SimWindow {
  uintptr_t handle = 0;
  std::string className;
  std::string text;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;  // relative to the parent's client area, or the screen
  uintptr_t parent = 0;                     // the parent of a child window, the owner of another
  std::vector<uintptr_t> children;          // z-order, top first (creation order)
  int id = 0;
  plat::WindowProc proc = nullptr;
  intptr_t userData = 0;
  uintptr_t font = 0;
  bool dirty = false;  // needs a WM_PAINT
  // Buttons, progress bars and edit controls.
  uint32_t check = 0;
  int rangeMin = 0, rangeMax = 100, position = 0, step = 10;
  uint32_t eventMask = 0;
  int selStart = 0, selEnd = 0;
  // Dialogs.
  bool isDialog = false;
  plat::DialogProc dialogProc = nullptr;
  intptr_t msgResult = 0;
  int defaultId = 0;
  bool ended = false;
  intptr_t endResult = 0;
};

struct WindowClassEntry {
  std::string name;
  uint32_t style;
  plat::WindowProc proc;
};

// What the installer's painting did on the simulated machine (nothing is drawn).
struct DrawingCounts {
  uint64_t paints = 0;           // BeginPaint
  uint64_t objectsCreated = 0;   // brushes, fonts, bitmaps, palettes, memory contexts
  uint64_t objectsDeleted = 0;
  uint64_t fills = 0;            // FillRect and opaque ExtTextOut
  uint64_t pictures = 0;         // StretchDIBits
  uint64_t texts = 0;            // DrawText
};

struct WindowManager {
  uint64_t machineId = 0;
  uintptr_t nextHandle = 0x200000;
  std::map<uintptr_t, SimWindow> windows;
  std::vector<uintptr_t> topLevel;  // front first
  std::vector<WindowClassEntry> classes;
  std::deque<plat::Message> queue;
  bool quitPosted = false;
  int quitCode = 0;
  uintptr_t focus = 0;
  uintptr_t foreground = 0;
  uint32_t time = 0;
  // The simulated user.
  int defaultActionsWithoutProgress = 0;
  bool gaveUp = false;
  // The message boxes (caption, text and buttons) the default user answered since the last new
  // window: one of them coming back is no progress.
  std::vector<std::string> answeredBoxes;
  // Looks into the queue that found nothing since the installer last waited or took a message:
  // from the second on, the installer is busy.
  int emptyLooks = 0;
  std::vector<std::string> deliveredScratch;  // texts kept alive for posted messages
  std::function<void(plat::WindowHandle)> shownHook;
  DrawingCounts drawing;
  uintptr_t nextGdiHandle = 0x600000;
};

// The window manager of the current machine (a fresh one for every machine opened).
WindowManager& Windows();
SimWindow* FindWindow(plat::WindowHandle handle);
inline plat::WindowHandle HandleOf(uintptr_t h) { return reinterpret_cast<plat::WindowHandle>(h); }

// After this many default actions without a new window shown, the default user gives up: at a
// window, it closes the window in front and from then on answers every wait with WM_QUIT; at a
// message box it has answered before (a question that keeps coming back), the run ends there
// (UserGaveUp). A message box the default user has not answered since the last new window counts
// as progress, one it has answered counts as an action without it.
constexpr int kDefaultUserPatience = 200;

// A readable text of a window and its visible children: one line each, with class, id, text,
// check state, progress and "disabled" where it applies.
std::string DescribeWindow(plat::WindowHandle window);
// Called, after the event is recorded, whenever a top-level window or a dialog becomes
// visible (a new page, a question dialog); the `window_shown` event describes the whole
// top-level window it belongs to.
void SetWindowShownHook(std::function<void(plat::WindowHandle)> hook);
// Called with the reason when the default user gives up at a question that keeps coming back,
// before UserGaveUp is thrown. A program that runs one installer and then ends (vizodiz run) ends
// the process in it, as a user ends a program that asks the same forever: the installer's code is
// not made to be unwound by an exception, and what it holds would be lost on the way.
void SetGiveUpHook(std::function<void(const std::string& reason)> hook);

// The single-instance calls of platform/system.h on the installer's own windows.
bool IsOwnWindow(plat::WindowHandle window);
plat::WindowHandle FindOwnWindowOfClass(const char* className);
void ShowOwnWindow(plat::WindowHandle window, int command);

// Reads one line of a user script: the action with its words separated by one space (the text of
// "type ID TEXT" and the path of "browse PATH" kept as written), or false with the reason
// ("click: expected a control id from 0 to 65535, got \"OK\"").
bool ReadUserAction(const std::string& line, std::string* action, std::string* error);

// Internal to the window manager's files.
namespace wm {
intptr_t Send(uintptr_t h, uint32_t message, uintptr_t wParam, intptr_t lParam);
void Post(uintptr_t h, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool TakeMessage(plat::Message* message, bool remove);
// The simulated user takes one action (the installer waits with nothing queued).
void UserIdle();
// The installer is busy (it looked into its queue twice without waiting and found nothing): the
// user can still press Cancel, so the script's next action is taken when it is "cancel" or
// "key escape"; any other waits.
void UserWhileBusy();
// The default user answers a message box; throws UserGaveUp when it has answered the same box
// too often without a new window.
void DefaultUserAnswersBox(const std::string& caption, const std::string& text, uint32_t buttons);
plat::WindowProc BuiltinClassProc(const std::string& className);
bool IsDescendant(uintptr_t ancestor, uintptr_t window);
bool EffectivelyVisible(uintptr_t h);
bool EffectivelyEnabled(uintptr_t h);
uintptr_t Root(uintptr_t h);
void NotifyShown(uintptr_t h);
}  // namespace wm

}  // namespace sim
