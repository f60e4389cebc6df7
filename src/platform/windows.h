// The installer's own windows: window classes and procedures, dialogs made from the
// templates of platform/dialog_templates.h, the message queue, and the controls' messages.
// The calls keep the semantics of the ANSI Windows functions they are named after (given
// with each); message numbers, styles and ids are Windows' own values, defined here.
//
// Calls that platform/system.h already offers are not repeated: FindWindowOfClass
// (FindWindowA), SendMessageTo (SendMessageA), WindowIsIconic, BringToTop and ShowWindowAs
// (ShowWindow) work on these windows as well.
#pragma once
#include "platform/system.h"
#include "platform/types.h"

namespace plat {

// A window procedure (WNDPROC) and a dialog procedure (DLGPROC); a dialog procedure returns
// non-zero for a message it handled.
using WindowProc = intptr_t(VZ_WINAPI*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam);
using DialogProc = WindowProc;

struct Point {
  int32_t x;
  int32_t y;
};

struct Rect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

// MSG.
struct Message {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  uint32_t time;
  Point point;
};

// NMHDR, the head of every WM_NOTIFY.
struct NotifyHeader {
  WindowHandle from;
  uintptr_t id;
  uint32_t code;
};

// CHARRANGE and TEXTRANGEA (EM_EXSETSEL, EM_GETTEXTRANGE).
struct CharRange {
  int32_t min;
  int32_t max;
};
struct TextRange {
  CharRange range;
  char* text;
};

// SELCHANGE (EN_SELCHANGE notifications).
struct SelectionChange {
  NotifyHeader header;
  CharRange range;
  uint16_t type;
};

// ENLINK (EN_LINK notifications).
struct LinkNotify {
  NotifyHeader header;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  CharRange range;
};

constexpr uint32_t MakeLong(uint32_t low, uint32_t high) { return (low & 0xFFFF) | (high << 16); }
constexpr uint32_t LowWord(uintptr_t v) { return static_cast<uint32_t>(v & 0xFFFF); }
constexpr uint32_t HighWord(uintptr_t v) { return static_cast<uint32_t>((v >> 16) & 0xFFFF); }

// Window messages.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmEnable = 0x000A;
constexpr uint32_t kWmSetText = 0x000C;
constexpr uint32_t kWmGetText = 0x000D;
constexpr uint32_t kWmGetTextLength = 0x000E;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmEraseBkgnd = 0x0014;
constexpr uint32_t kWmShowWindow = 0x0018;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmSetFont = 0x0030;
constexpr uint32_t kWmGetFont = 0x0031;
constexpr uint32_t kWmNotify = 0x004E;
constexpr uint32_t kWmNcCreate = 0x0081;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmNcActivate = 0x0086;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmInitDialog = 0x0110;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmCtlColorMsgBox = 0x0132;
constexpr uint32_t kWmCtlColorEdit = 0x0133;
constexpr uint32_t kWmCtlColorListBox = 0x0134;
constexpr uint32_t kWmCtlColorBtn = 0x0135;
constexpr uint32_t kWmCtlColorDlg = 0x0136;
constexpr uint32_t kWmCtlColorScrollBar = 0x0137;
constexpr uint32_t kWmCtlColorStatic = 0x0138;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmUser = 0x0400;
// The single-instance query a running installer's main window answers.
constexpr uint32_t kWmPathHashQuery = 0x8001;

// WM_SYSCOMMAND commands (wParam & 0xFFF0).
constexpr uintptr_t kScMinimize = 0xF020;
constexpr uintptr_t kScMaximize = 0xF030;
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScRestore = 0xF120;

// Dialog messages.
constexpr uint32_t kDmGetDefId = kWmUser + 0;
constexpr uint32_t kDmSetDefId = kWmUser + 1;
constexpr uint32_t kDcHasDefId = 0x534B;

// Button messages, notifications, styles and states.
constexpr uint32_t kBmGetCheck = 0x00F0;
constexpr uint32_t kBmSetCheck = 0x00F1;
constexpr uint32_t kBmGetState = 0x00F2;
constexpr uint32_t kBmSetState = 0x00F3;
constexpr uint32_t kBmSetStyle = 0x00F4;
constexpr uint32_t kBmClick = 0x00F5;
constexpr uint32_t kBnClicked = 0;
constexpr uint32_t kBstUnchecked = 0;
constexpr uint32_t kBstChecked = 1;
constexpr uint32_t kBsPushButton = 0x0;
constexpr uint32_t kBsDefPushButton = 0x1;
constexpr uint32_t kBsCheckBox = 0x2;
constexpr uint32_t kBsAutoCheckBox = 0x3;
constexpr uint32_t kBsRadioButton = 0x4;
constexpr uint32_t kBs3State = 0x5;
constexpr uint32_t kBsAuto3State = 0x6;
constexpr uint32_t kBsGroupBox = 0x7;
constexpr uint32_t kBsAutoRadioButton = 0x9;
constexpr uint32_t kBsTypeMask = 0xF;

// Edit and rich edit messages, notifications and styles.
constexpr uint32_t kEmGetSel = 0x00B0;
constexpr uint32_t kEmSetSel = 0x00B1;
constexpr uint32_t kEmReplaceSel = 0x00C2;
constexpr uint32_t kEmLimitText = 0x00C5;
constexpr uint32_t kEmSetReadOnly = 0x00CF;
constexpr uint32_t kEmExSetSel = kWmUser + 55;
constexpr uint32_t kEmGetEventMask = kWmUser + 59;
constexpr uint32_t kEmHideSelection = kWmUser + 63;
constexpr uint32_t kEmSetBkgndColor = kWmUser + 67;
constexpr uint32_t kEmSetCharFormat = kWmUser + 68;
constexpr uint32_t kEmSetEventMask = kWmUser + 69;
constexpr uint32_t kEmGetTextRange = kWmUser + 75;
constexpr uint32_t kEmAutoUrlDetect = kWmUser + 91;
constexpr uint32_t kEnChange = 0x0300;
constexpr uint32_t kEnUpdate = 0x0400;
constexpr uint32_t kEnSelChange = 0x0702;
constexpr uint32_t kEnLink = 0x070B;
constexpr uint32_t kEnmChange = 0x00000001;
constexpr uint32_t kEnmSelChange = 0x00080000;
constexpr uint32_t kEnmLink = 0x04000000;
constexpr uint32_t kEsMultiline = 0x0004;
constexpr uint32_t kEsAutoVScroll = 0x0040;
constexpr uint32_t kEsAutoHScroll = 0x0080;
constexpr uint32_t kEsReadOnly = 0x0800;

// Progress bar messages.
constexpr uint32_t kPbmSetRange = kWmUser + 1;
constexpr uint32_t kPbmSetPos = kWmUser + 2;
constexpr uint32_t kPbmDeltaPos = kWmUser + 3;
constexpr uint32_t kPbmSetStep = kWmUser + 4;
constexpr uint32_t kPbmStepIt = kWmUser + 5;
constexpr uint32_t kPbmSetRange32 = kWmUser + 6;
constexpr uint32_t kPbmGetRange = kWmUser + 7;
constexpr uint32_t kPbmGetPos = kWmUser + 8;

// Virtual keys.
constexpr uintptr_t kVkTab = 0x09;
constexpr uintptr_t kVkReturn = 0x0D;
constexpr uintptr_t kVkEscape = 0x1B;

// Window styles.
constexpr uint32_t kWsOverlapped = 0x00000000;
constexpr uint32_t kWsPopup = 0x80000000u;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsMinimize = 0x20000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsDisabled = 0x08000000;
constexpr uint32_t kWsClipSiblings = 0x04000000;
constexpr uint32_t kWsClipChildren = 0x02000000;
constexpr uint32_t kWsMaximize = 0x01000000;
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsDlgFrame = 0x00400000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kWsHScroll = 0x00100000;
constexpr uint32_t kWsSysMenu = 0x00080000;
constexpr uint32_t kWsThickFrame = 0x00040000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsMinimizeBox = 0x00020000;
constexpr uint32_t kWsMaximizeBox = 0x00010000;
constexpr uint32_t kWsOverlappedWindow = 0x00CF0000;
// Dialog styles.
constexpr uint32_t kDsSetFont = 0x40;
constexpr uint32_t kDsModalFrame = 0x80;
constexpr uint32_t kDsControl = 0x400;
constexpr uint32_t kDsCenter = 0x800;
// Extended styles.
constexpr uint32_t kWsExDlgModalFrame = 0x00000001;
constexpr uint32_t kWsExClientEdge = 0x00000200;
constexpr uint32_t kWsExStaticEdge = 0x00020000;
constexpr uint32_t kWsExWindowEdge = 0x00000100;
// Class styles.
constexpr uint32_t kCsVRedraw = 0x0001;
constexpr uint32_t kCsHRedraw = 0x0002;

// Show commands beyond types.h.
constexpr int kSwShow = 5;
constexpr int kSwMinimize = 6;
constexpr int kSwShowNa = 8;
constexpr int kSwMaximize = 3;

// Dialog control ids.
constexpr int kIdOkButton = 1;
constexpr int kIdCancelButton = 2;

// GetWindowLong / SetWindowLong indexes; kDwlMsgResult is the dialog's message result.
constexpr int kGwlWndProc = -4;
constexpr int kGwlId = -12;
constexpr int kGwlStyle = -16;
constexpr int kGwlExStyle = -20;
constexpr int kGwlUserData = -21;
constexpr int kDwlMsgResult = 0;

// GetWindow relations.
constexpr uint32_t kGwHwndNext = 2;
constexpr uint32_t kGwOwner = 4;
constexpr uint32_t kGwChild = 5;

// SetWindowPos flags and insert-after values.
constexpr uint32_t kSwpNoSize = 0x0001;
constexpr uint32_t kSwpNoMove = 0x0002;
constexpr uint32_t kSwpNoZOrder = 0x0004;
constexpr uint32_t kSwpNoActivate = 0x0010;
constexpr uint32_t kSwpShowWindow = 0x0040;
constexpr uint32_t kSwpHideWindow = 0x0080;

// RedrawWindow flags.
constexpr uint32_t kRdwInvalidate = 0x0001;
constexpr uint32_t kRdwErase = 0x0004;
constexpr uint32_t kRdwAllChildren = 0x0080;
constexpr uint32_t kRdwUpdateNow = 0x0100;
constexpr uint32_t kRdwFrame = 0x0400;

// PeekMessage.
constexpr uint32_t kPmNoRemove = 0;
constexpr uint32_t kPmRemove = 1;

// The standard control classes the installer creates.
constexpr const char* kStaticClass = "STATIC";
constexpr const char* kEditClass = "EDIT";
constexpr const char* kButtonClass = "BUTTON";
constexpr const char* kProgressClass = "msctls_progress32";
constexpr const char* kRichEdit2Class = "RichEdit20A";
constexpr const char* kRichEdit1Class = "RICHEDIT";

// WNDCLASSA: a null background brush and no menu. iconId names the program's icon resource
// (0: none); arrowCursor loads IDC_ARROW.
struct WindowClassInfo {
  uint32_t style;
  WindowProc proc;
  InstanceHandle instance;
  uint16_t iconId;
  bool arrowCursor;
  const char* name;
};

// RegisterClassA: false when it fails (for example a class of that name exists).
bool RegisterWindowClass(const WindowClassInfo& info);
// CreateWindowExA; id is the menu handle argument (the control id of a child window).
WindowHandle CreateWindowOfClass(uint32_t exStyle, const char* className, const char* text, uint32_t style,
                                 int x, int y, int width, int height, WindowHandle parent, uintptr_t id,
                                 InstanceHandle instance);
// DefWindowProcA, CallWindowProcA.
intptr_t DefaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t CallWindowProcedure(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam);
// DestroyWindow; IsWindow.
bool DestroyWindowAndChildren(WindowHandle window);
bool IsWindowHandle(WindowHandle window);

// CreateDialogParamA and DialogBoxParamA with a template of platform/dialog_templates.h.
WindowHandle CreateDialogFromTemplate(InstanceHandle instance, uint16_t templateId, WindowHandle parent,
                                      DialogProc proc, intptr_t param);
intptr_t RunModalDialog(InstanceHandle instance, uint16_t templateId, WindowHandle owner, DialogProc proc,
                        intptr_t param);
// EndDialog.
bool EndModalDialog(WindowHandle dialog, intptr_t result);

// SendMessageA is SendMessageTo (platform/system.h). PostMessageA, PostQuitMessage.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuit(int exitCode);
// GetMessageA over all of the thread's windows: 0 for WM_QUIT, else 1 (-1 on failure).
int WaitForMessage(Message* message);
// PeekMessageA over all of the thread's windows, with kPmNoRemove or kPmRemove.
bool PeekForMessage(Message* message, uint32_t removeFlag);
// TranslateMessage, DispatchMessageA, IsDialogMessageA.
bool TranslateKeys(const Message* message);
intptr_t DispatchToWindow(const Message* message);
bool HandleDialogMessage(WindowHandle dialog, Message* message);

// ShowWindow is ShowWindowAs (platform/system.h). UpdateWindow, InvalidateRect (the whole
// client area), RedrawWindow (no rectangle or region).
bool IsVisible(WindowHandle window);
bool EnableInput(WindowHandle window, bool enable);  // EnableWindow: true if it was disabled
bool IsEnabled(WindowHandle window);
void UpdateNow(WindowHandle window);
void InvalidateWindow(WindowHandle window, bool erase);
void RedrawWithFlags(WindowHandle window, uint32_t flags);

// SetWindowTextA, GetWindowTextA (the length copied), GetWindowTextLengthA.
bool SetText(WindowHandle window, const char* text);
int GetText(WindowHandle window, char* buffer, int capacity);
int TextLength(WindowHandle window);
// SetDlgItemTextA, GetDlgItemTextA.
bool SetItemText(WindowHandle dialog, int id, const char* text);
int GetItemText(WindowHandle dialog, int id, char* buffer, int capacity);

// GetDlgItem, GetDlgCtrlID, GetParent (the owner of a top-level window), GetWindow,
// GetClassNameA (the length copied).
WindowHandle DialogItem(WindowHandle dialog, int id);
int ControlId(WindowHandle window);
WindowHandle ParentOf(WindowHandle window);
WindowHandle RelatedWindow(WindowHandle window, uint32_t relation);
int ClassNameOf(WindowHandle window, char* buffer, int capacity);

// SetFocus (the window that had it), GetFocus, SetForegroundWindow, GetForegroundWindow.
WindowHandle SetFocusTo(WindowHandle window);
WindowHandle FocusedWindow();
bool MakeForeground(WindowHandle window);
WindowHandle ForegroundWindow();

// GetWindowLongA / SetWindowLongA (SetWindowLong returns the previous value). For a dialog,
// index kDwlMsgResult is its message result.
intptr_t WindowLong(WindowHandle window, int index);
intptr_t SetWindowLongValue(WindowHandle window, int index, intptr_t value);

// MoveWindow, SetWindowPos (no z-order changes but a move to the top with insertAfter null),
// GetClientRect, GetWindowRect (screen coordinates), AdjustWindowRectEx (no menu).
bool MoveWindowTo(WindowHandle window, int x, int y, int width, int height, bool repaint);
bool SetWindowPosition(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                       uint32_t flags);
bool ClientRect(WindowHandle window, Rect* rect);
bool WindowRect(WindowHandle window, Rect* rect);
// MapWindowPoints from the screen to the window's client area.
bool ScreenToClientRect(WindowHandle window, Rect* rect);
bool AdjustRectForStyle(Rect* rect, uint32_t style, uint32_t exStyle);

// SendDlgItemMessageA, CheckDlgButton, IsDlgButtonChecked, CheckRadioButton.
intptr_t SendItemMessage(WindowHandle dialog, int id, uint32_t message, uintptr_t wParam, intptr_t lParam);
bool CheckButton(WindowHandle dialog, int id, uint32_t state);
uint32_t ButtonChecked(WindowHandle dialog, int id);
bool CheckRadio(WindowHandle dialog, int firstId, int lastId, int checkId);

}  // namespace plat
