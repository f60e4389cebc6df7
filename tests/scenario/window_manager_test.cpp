// The simulated window manager: window state, dialogs, the message loop with dialog keys,
// and the simulated user's actions arriving as the messages Windows would deliver.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_templates.h"
#include "platform/drawing.h"
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"
#include "platform/ui.h"
#include "platform/windows.h"
#include "scenario/sim_machine.h"

using namespace plat;

namespace {

// What the test dialog's procedure saw.
struct Seen {
  std::vector<std::pair<int, int>> commands;  // id, notification
  int result = 0;                             // set by Next (1), Back (1045), Cancel (2)
  bool nextVetoed = false;                    // Next does nothing (a page that never ends)
  bool acceptEnablesNext = false;             // licence: 1002 enables Next, 1003 disables it
  std::vector<uint32_t> destroyed;
  int initFocusWParam = 0;
};
// Kept global because the dialog and window procedures are plain function pointers with nowhere
// else to record into; MakeWizard resets it, so each wizard starts from an empty record.
Seen g_seen;

// Records what the page hears and ends the page by setting g_seen.result; it answers 1 for
// WM_INITDIALOG and WM_COMMAND and 0 for everything else.
intptr_t VZ_WINAPI PageProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      // WM_INITDIALOG passes in wParam the handle of the control the dialog manager means to
      // focus; only its id is kept.
      g_seen.initFocusWParam = ControlId(reinterpret_cast<WindowHandle>(wParam));
      // A nonzero answer to WM_INITDIALOG leaves the choice of focus to the dialog manager, which
      // is what initFocusWParam records.
      return 1;
    case kWmCommand: {
      int id = static_cast<int>(LowWord(wParam));
      // The low word of wParam is the control id and the high word is the notification code, for
      // example (1004, kEnChange) when text is typed into the edit box.
      g_seen.commands.push_back({id, static_cast<int>(HighWord(wParam))});
      // Every notification must carry in lParam the handle of the control that sent it.
      EXPECT_EQ(reinterpret_cast<WindowHandle>(lParam), DialogItem(dialog, id)) << "the control sends its own handle";
      // Enabling happens inside the same command, so the default user's Next that follows already
      // finds button 1 enabled (DefaultUserAcceptsTheLicenceAndPressesNext).
      if (g_seen.acceptEnablesNext && (id == 1002 || id == 1003))
        EnableInput(DialogItem(dialog, 1), id == 1002);
      // Back and Cancel always end the page, and Next ends it only when not vetoed; any other id,
      // such as 1004 or 1015, is recorded without ending the loop.
      if ((id == 1 && !g_seen.nextVetoed) || id == 2 || id == 1045) g_seen.result = id;
      return 1;
    }
    case kWmDestroy:
      // Only the count of entries is checked, so the same constant is pushed for each WM_DESTROY.
      g_seen.destroyed.push_back(kWmDestroy);
      return 0;
    default:
      return 0;
  }
}

// The main window's procedure answers the single-instance query with a fixed value and turns a
// close from the system menu into a Cancel result.
intptr_t VZ_WINAPI MainProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The fixed reply is given only for the pair wParam 1 and lParam 2 that the single-instance test
  // sends; any other query goes to DefaultWindowProc.
  if (message == kWmPathHashQuery && wParam == 1 && lParam == 2) return 0x1234;
  // Windows uses the four low bits of a WM_SYSCOMMAND code internally, so they are masked off
  // before comparing with kScClose.
  if (message == kWmSysCommand && (wParam & 0xFFF0) == kScClose) {
    g_seen.commands.push_back({-1, 0});  // the user closed the window
    g_seen.result = 2;
    // The close is handled here and not passed on, so the main window stays; the {-1, 0} marker
    // lets tests see that the close reached it.
    return 0;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

struct Wizard {
  WindowHandle main = nullptr;
  WindowHandle page = nullptr;
};

// The control id travels in the slot Windows uses for a child's menu handle, and kWsChild and
// kWsVisible are added to every style given.
WindowHandle Control(WindowHandle parent, const char* cls, int id, uint32_t style, int x, int y, int w, int h,
                     const char* text = "") {
  WindowHandle c = CreateWindowOfClass(0, cls, text, kWsChild | kWsVisible | style, x, y, w, h, parent,
                                       static_cast<uintptr_t>(id), nullptr);
  // EXPECT rather than ASSERT, so a failed creation is reported and the caller still gets the null
  // handle.
  EXPECT_NE(c, nullptr) << cls << " " << id;
  return c;
}

// A main window with one page: Back, Next (default), Cancel, an edit box, a check box and
// two radio buttons, 1003 chosen.
Wizard MakeWizard() {
  g_seen = Seen();
  // The class name registered here is what FindWindowOfClass looks up later, there in lower case.
  WindowClassInfo info{kCsHRedraw | kCsVRedraw, MainProc, nullptr, 800, true, "VizodizClass"};
  EXPECT_TRUE(RegisterWindowClass(info));
  Wizard w;
  // The main window is created without kWsVisible, so the page and its controls are built while it
  // is hidden and only ShowWindowAs at the end produces a window_shown event.
  w.main = CreateWindowOfClass(0, "VizodizClass", "Setup", kWsCaption | kWsSysMenu | kWsMinimizeBox, 100, 100,
                               500, 400, nullptr, 0, nullptr);
  EXPECT_NE(w.main, nullptr);
  // The page comes from template 112 as a child of the main window; MoveWindowTo then lays it at
  // the top left of the client area.
  w.page = CreateDialogFromTemplate(nullptr, 112, w.main, PageProc, 0);
  EXPECT_NE(w.page, nullptr);
  MoveWindowTo(w.page, 0, 0, 480, 360, true);
  // Creation order is the child order: Back is the first child, Next its next sibling, and the
  // transcript lists the controls in this order.
  Control(w.page, kButtonClass, 1045, kWsTabStop, 200, 320, 80, 24, "< Back");
  Control(w.page, kButtonClass, 1, kWsTabStop | kBsDefPushButton, 290, 320, 80, 24, "Next >");
  Control(w.page, kButtonClass, 2, kWsTabStop, 380, 320, 80, 24, "Cancel");
  Control(w.page, kEditClass, 1004, kWsTabStop, 10, 10, 300, 20);
  Control(w.page, kButtonClass, 1015, kBsAutoCheckBox | kWsTabStop, 10, 40, 300, 20, "Start it");
  // kWsGroup on 1002 starts the radio group, 1003 joins it, and the static 1000 with kWsGroup
  // starts the next group, so auto radio buttons 1002 and 1003 exclude each other.
  Control(w.page, kButtonClass, 1002, kBsAutoRadioButton | kWsGroup, 10, 70, 300, 20, "I agree");
  Control(w.page, kButtonClass, 1003, kBsAutoRadioButton, 10, 90, 300, 20, "I do not agree");
  Control(w.page, kStaticClass, 1000, kWsGroup, 10, 120, 300, 20, "Read this.");
  // Checks 1003 and clears the others from 1002 to 1003; setting a check state sends no
  // WM_COMMAND, so g_seen.commands stays empty.
  CheckRadio(w.page, 1002, 1003, 1003);
  ShowWindowAs(w.main, kSwShowNormal);
  return w;
}

// The installer's loop: wait, offer to the page's dialog keys, dispatch; until the page has a
// result or the quit message arrives. False when it ended by WM_QUIT.
bool RunPage(WindowHandle page) {
  Message m;
  // Any nonzero result from PageProc or MainProc ends the loop; tests that run the loop again
  // reset g_seen first.
  while (g_seen.result == 0) {
    // WaitForMessage returns 0 for WM_QUIT, the only way this returns false.
    if (WaitForMessage(&m) == 0) return false;
    // Enter, Escape and the other dialog keys are taken here and turned into the buttons'
    // commands; a message taken here must not be translated or dispatched again.
    if (!HandleDialogMessage(page, &m)) {
      TranslateKeys(&m);
      DispatchToWindow(&m);
    }
  }
  return true;
}

// Keeps, in their logged order, the events whose "event" field equals the name.
std::vector<nlohmann::ordered_json> EventsNamed(const std::string& name) {
  std::vector<nlohmann::ordered_json> out;
  for (auto& e : sim::ReadEvents())
    if (e["event"] == name) out.push_back(e);
  return out;
}

using Commands = std::vector<std::pair<int, int>>;

}  // namespace

TEST(WindowManagerState, TextsIdsRelationsAndLongs) {
  TestMachine machine;
  Wizard w = MakeWizard();
  WindowHandle edit = DialogItem(w.page, 1004);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(ControlId(edit), 1004);
  EXPECT_EQ(ParentOf(edit), w.page);
  EXPECT_EQ(ParentOf(w.page), w.main);
  // An id no control has gives a null handle.
  EXPECT_EQ(DialogItem(w.page, 4242), nullptr);

  // Text is cut to the buffer, with its terminator.
  EXPECT_TRUE(SetItemText(w.page, 1000, "Welcome to the setup"));
  char buffer[8];
  // An 8-byte buffer holds 7 characters and the terminator, so 7 of the 20 characters in "Welcome
  // to the setup" are copied and the count copied is returned, while TextLength still reports 20.
  EXPECT_EQ(GetItemText(w.page, 1000, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Welcome");
  EXPECT_EQ(TextLength(DialogItem(w.page, 1000)), 20);

  char cls[8];
  // "EDIT" is 4 characters, returned without the terminator; the dialog's class "#32770" also fits
  // in 8 bytes.
  EXPECT_EQ(ClassNameOf(edit, cls, sizeof cls), 4);
  EXPECT_STREQ(cls, "EDIT");
  ClassNameOf(w.page, cls, sizeof cls);
  EXPECT_STREQ(cls, "#32770");

  // Children in creation order, the first at the top.
  WindowHandle first = RelatedWindow(w.page, kGwChild);
  EXPECT_EQ(ControlId(first), 1045);
  EXPECT_EQ(ControlId(RelatedWindow(first, kGwHwndNext)), 1);

  // User data, and a subclass that still reaches the control's own procedure.
  EXPECT_EQ(SetWindowLongValue(edit, kGwlUserData, 77), 0);
  EXPECT_EQ(WindowLong(edit, kGwlUserData), 77);
  // Statics, because the subclass is a capture-less lambda turned into a plain function pointer by
  // unary plus and can reach only static state.
  static WindowProc previous;
  static int seenSetText;
  seenSetText = 0;
  // SetWindowLongValue returns the old procedure, which the subclass forwards every message to, so
  // the edit box still stores its text.
  previous = reinterpret_cast<WindowProc>(SetWindowLongValue(
      edit, kGwlWndProc,
      reinterpret_cast<intptr_t>(+[](WindowHandle h, uint32_t msg, uintptr_t wp, intptr_t lp) -> intptr_t {
        if (msg == kWmSetText) ++seenSetText;
        return CallWindowProcedure(previous, h, msg, wp, lp);
      })));
  ASSERT_NE(previous, nullptr);
  // SetText reaches the edit box as WM_SETTEXT through the subclass once; "C:\Apps" is 7
  // characters, so all of it fits the 8-byte buffer.
  SetText(edit, "C:\\Apps");
  EXPECT_EQ(seenSetText, 1);
  EXPECT_EQ(GetItemText(w.page, 1004, buffer, sizeof buffer), 7);

  // Style bits follow Show and Enable.
  WindowHandle next = DialogItem(w.page, 1);
  // Disabling sets kWsDisabled in the style, and EnableInput returns true when the window was
  // disabled before the call.
  EnableInput(next, false);
  EXPECT_TRUE(WindowLong(next, kGwlStyle) & kWsDisabled);
  EXPECT_FALSE(IsEnabled(next));
  EXPECT_TRUE(EnableInput(next, true)) << "it was disabled";
  ShowWindowAs(next, kSwHide);
  EXPECT_FALSE(IsVisible(next));
  ShowWindowAs(next, kSwShow);
  EXPECT_TRUE(IsVisible(next));
  // Next keeps its own visible style but counts as not visible while an ancestor is hidden.
  ShowWindowAs(w.main, kSwHide);
  EXPECT_FALSE(IsVisible(next)) << "a child of a hidden window is not visible";
}

TEST(WindowManagerState, GeometryAndTheSingleInstanceQuery) {
  TestMachine machine;
  Wizard w = MakeWizard();
  // A captioned window's client area is what AdjustWindowRectEx grew.
  uint32_t style = kWsCaption | kWsSysMenu | kWsMinimizeBox;
  Rect r{0, 0, 480, 360};
  // The rectangle grows from the client area to the whole window: the border pushes left below 0
  // and the caption pushes top further still.
  AdjustRectForStyle(&r, style, 0);
  EXPECT_LT(r.left, 0);
  EXPECT_LT(r.top, r.left) << "the caption is above the client area";
  // Giving the window the grown size makes its client area exactly 480 by 360 again.
  MoveWindowTo(w.main, 40, 30, r.right - r.left, r.bottom - r.top, true);
  Rect client;
  ASSERT_TRUE(ClientRect(w.main, &client));
  EXPECT_EQ(client.right, 480);
  EXPECT_EQ(client.bottom, 360);
  // A child's window rectangle is in screen coordinates.
  Rect next;
  ASSERT_TRUE(WindowRect(DialogItem(w.page, 1), &next));
  // Screen x is the window's left 40, plus the border width -r.left, plus Next's 290 inside a page
  // laid at 0,0; for a border of 3 that is 40 + 3 + 290 = 333.
  EXPECT_EQ(next.left, 40 - r.left + 290);
  EXPECT_EQ(next.top, 30 - r.top + 320);
  EXPECT_EQ(next.right - next.left, 80);

  // The single-instance guard finds the installer's own main window and asks it.
  WindowHandle found = FindWindowOfClass("vizodizclass");
  EXPECT_EQ(found, w.main);
  // SendMessageTo returns what MainProc answered for the pair 1, 2.
  EXPECT_EQ(SendMessageTo(found, kWmPathHashQuery, 1, 2), 0x1234);
  EXPECT_FALSE(WindowIsIconic(found));
  ShowWindowAs(found, kSwMinimize);
  EXPECT_TRUE(WindowIsIconic(found));

  // Destroying the main window destroys the page, which hears of it.
  EXPECT_TRUE(DestroyWindowAndChildren(w.main));
  EXPECT_FALSE(IsWindowHandle(w.page));
  EXPECT_EQ(g_seen.destroyed.size(), 1u);
  EXPECT_EQ(FindWindowOfClass("VizodizClass"), nullptr);
}

TEST(WindowManagerControls, ButtonsProgressAndRichText) {
  TestMachine machine;
  Wizard w = MakeWizard();
  EXPECT_EQ(ButtonChecked(w.page, 1003), kBstChecked);
  EXPECT_EQ(ButtonChecked(w.page, 1002), kBstUnchecked);
  CheckRadio(w.page, 1002, 1003, 1002);
  EXPECT_EQ(ButtonChecked(w.page, 1002), kBstChecked);
  EXPECT_EQ(ButtonChecked(w.page, 1003), kBstUnchecked);
  CheckButton(w.page, 1015, kBstChecked);
  EXPECT_EQ(ButtonChecked(w.page, 1015), kBstChecked);
  // Neither CheckRadio nor CheckButton sends a notification, unlike the user's clicks in the
  // scenario tests.
  EXPECT_TRUE(g_seen.commands.empty()) << "setting a check state sends no notification";

  WindowHandle bar = Control(w.page, kProgressClass, 1009, 0, 10, 200, 300, 16);
  SendMessageTo(bar, kPbmSetRange, 0, static_cast<intptr_t>(0x640000));
  // Setting the position returns the previous one, 0 for a new bar.
  EXPECT_EQ(SendMessageTo(bar, kPbmSetPos, 40, 0), 0) << "the previous position";
  // 250 is past the range set above, so the bar keeps 100, as kPbmGetPos shows, while this call
  // still returns the previous 40.
  EXPECT_EQ(SendMessageTo(bar, kPbmSetPos, 250, 0), 40);
  EXPECT_EQ(SendMessageTo(bar, kPbmGetPos, 0, 0), 100) << "kept within the range";

  WindowHandle rich = Control(w.page, kRichEdit2Class, 100, kEsReadOnly | kEsMultiline, 8, 8, 400, 200);
  SetText(rich, "See www.example.com now");
  // Setting the event mask returns the old mask, 0 for a new rich-text control.
  EXPECT_EQ(SendMessageTo(rich, kEmSetEventMask, 0, static_cast<intptr_t>(kEnmLink | kEnmSelChange)), 0);
  EXPECT_EQ(static_cast<uint32_t>(SendMessageTo(rich, kEmGetEventMask, 0, 0)), kEnmLink | kEnmSelChange);
  // A range of 0 to -1 selects the whole text.
  CharRange all{0, -1};
  SendMessageTo(rich, kEmExSetSel, 0, reinterpret_cast<intptr_t>(&all));
  SendMessageTo(rich, kEmSetCharFormat, 1, 0);
  char link[32];
  TextRange range{{4, 19}, link};
  EXPECT_EQ(SendMessageTo(rich, kEmGetTextRange, 0, reinterpret_cast<intptr_t>(&range)), 15);
  EXPECT_STREQ(link, "www.example.com");
  EXPECT_TRUE(g_seen.commands.empty()) << "a rich-text control reports no change unless asked";

  // An edit box reports a text that is set, as Windows' does.
  SetItemText(w.page, 1004, "C:\\Apps");
  EXPECT_EQ(g_seen.commands, (Commands{{1004, static_cast<int>(kEnChange)}}));
}

TEST(WindowManagerUser, ScriptActionsArriveAsTheControlsMessages) {
  TestMachine machine;
  Wizard w = MakeWizard();
  // Each script line arrives as the control's own message: check and click give BN_CLICKED, type
  // gives EN_CHANGE, and next clicks button 1, which ends the loop.
  sim::SetUserActions({"check 1002", "type 1004 C:\\Program Files\\My App", "click 1015", "click 1015", "next"});
  ASSERT_TRUE(RunPage(w.page));
  int clicked = static_cast<int>(kBnClicked), changed = static_cast<int>(kEnChange);
  EXPECT_EQ(g_seen.commands, (Commands{{1002, clicked}, {1004, changed}, {1015, clicked}, {1015, clicked}, {1, clicked}}));
  EXPECT_EQ(g_seen.result, 1);
  EXPECT_EQ(ButtonChecked(w.page, 1002), kBstChecked);
  // Checking 1002 clears 1003, as both are auto radio buttons in one group.
  EXPECT_EQ(ButtonChecked(w.page, 1003), kBstUnchecked) << "the radio group has one choice";
  // An auto check box toggles on each click, so two clicks leave it unchecked.
  EXPECT_EQ(ButtonChecked(w.page, 1015), kBstUnchecked) << "clicked twice";
  char text[64];
  GetItemText(w.page, 1004, text, sizeof text);
  EXPECT_STREQ(text, "C:\\Program Files\\My App");
  // Every script line is logged as an "action" event with "by" set to "script", and a line carried
  // out has no "not_done" field.
  auto actions = EventsNamed("action");
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[1]["action"], "type 1004 C:\\Program Files\\My App");
  EXPECT_EQ(actions[1]["by"], "script");
  EXPECT_FALSE(actions[4].contains("not_done"));
}

TEST(WindowManagerUser, ButtonsThatCannotBePressedAreNotPressed) {
  TestMachine machine;
  Wizard w = MakeWizard();
  // Next is disabled and Back hidden, so "next" and "back" below are refused instead of clicked.
  EnableInput(DialogItem(w.page, 1), false);
  ShowWindowAs(DialogItem(w.page, 1045), kSwHide);
  // A checked box stays checked: "check" does not toggle it off.
  CheckButton(w.page, 1015, kBstChecked);
  // Only "check 1015" and "cancel" can be done; "check" on a box already checked sends nothing, so
  // Cancel is the only command heard.
  sim::SetUserActions({"next", "back", "click 77", "check 1015", "answer no", "type 1000 x", "cancel"});
  ASSERT_TRUE(RunPage(w.page));
  EXPECT_EQ(g_seen.commands, (Commands{{2, static_cast<int>(kBnClicked)}}));
  EXPECT_EQ(ButtonChecked(w.page, 1015), kBstChecked);
  auto actions = EventsNamed("action");
  ASSERT_EQ(actions.size(), 7u);
  EXPECT_EQ(actions[0]["not_done"], "button 1 is disabled");
  EXPECT_EQ(actions[1]["not_done"], "button 1045 is not visible");
  EXPECT_EQ(actions[2]["not_done"], "there is no button 77");
  EXPECT_FALSE(actions[3].contains("not_done"));
  EXPECT_EQ(actions[4]["not_done"], "no question is asked");
  // 1000 is a static text, so "type" finds no edit box with that id.
  EXPECT_EQ(actions[5]["not_done"], "there is no edit box 1000");

  // A button inside a disabled window cannot be pressed either.
  g_seen.result = 0;
  g_seen.commands.clear();
  EnableInput(DialogItem(w.page, 1), true);
  // With the main window disabled, its enabled descendant Next takes no input either.
  EnableInput(w.main, false);
  sim::SetUserActions({"next"});
  Message m;
  // UserIdle makes the simulated user act once without a message loop; no BM_CLICK may be queued
  // as a result.
  sim::wm::UserIdle();
  EXPECT_FALSE(PeekForMessage(&m, kPmNoRemove) && m.message == kBmClick);
  actions = EventsNamed("action");
  // Two more events: the script's "next" refused, then the default user stepping in and finding no
  // window that takes input.
  ASSERT_EQ(actions.size(), 9u);
  EXPECT_EQ(actions[7]["not_done"], "button 1 is disabled");
  EXPECT_EQ(actions[8]["by"], "default");
  EXPECT_EQ(actions[8]["not_done"], "no window takes input");
}

TEST(WindowManagerUser, EnterAndEscapeGoThroughTheDialogKeys) {
  TestMachine machine;
  Wizard w = MakeWizard();
  int clicked = static_cast<int>(kBnClicked);
  // Focus on the edit box: Enter presses the default push button, Escape gives IDCANCEL.
  SetFocusTo(DialogItem(w.page, 1004));
  g_seen.nextVetoed = true;
  sim::SetUserActions({"key enter", "key escape"});
  ASSERT_TRUE(RunPage(w.page));
  EXPECT_EQ(g_seen.commands, (Commands{{1, clicked}, {2, clicked}}));

  // Focus on a push button: Enter presses that button.
  g_seen = Seen();
  // With a push button focused, Enter presses that button instead of the default one.
  SetFocusTo(DialogItem(w.page, 1045));
  sim::SetUserActions({"key enter"});
  ASSERT_TRUE(RunPage(w.page));
  EXPECT_EQ(g_seen.commands, (Commands{{1045, clicked}}));

  // The default style moved from Next to Cancel: Enter presses Cancel.
  g_seen = Seen();
  SetFocusTo(DialogItem(w.page, 1004));
  // Takes the default style off Next and gives it to Cancel; lParam 1 asks for a redraw.
  SendMessageTo(DialogItem(w.page, 1), kBmSetStyle, kBsPushButton, 1);
  SendMessageTo(DialogItem(w.page, 2), kBmSetStyle, kBsDefPushButton, 1);
  sim::SetUserActions({"key enter"});
  ASSERT_TRUE(RunPage(w.page));
  EXPECT_EQ(g_seen.commands, (Commands{{2, clicked}}));

  // A disabled default button is not pressed by Enter, nor a disabled Cancel by Escape.
  g_seen = Seen();
  SetFocusTo(DialogItem(w.page, 1004));
  // The style change from the case above stays, so the default button is now the disabled Cancel:
  // Enter and Escape do nothing, and "back" is needed to end the loop.
  EnableInput(DialogItem(w.page, 2), false);
  sim::SetUserActions({"key enter", "key escape", "back"});
  ASSERT_TRUE(RunPage(w.page));
  EXPECT_EQ(g_seen.commands, (Commands{{1045, clicked}}));
}

namespace {

// The restart box's procedure sets the texts of buttons 1 and 2, of text 1000 and the caption at
// WM_INITDIALOG, and ends the modal loop with the id of button 1 or 2.
intptr_t VZ_WINAPI RestartProc(WindowHandle dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kWmInitDialog) {
    SetItemText(dialog, 1, "Restart now");
    SetItemText(dialog, 2, "Later");
    SetItemText(dialog, 1000, "Restart Windows now?");
    SetText(dialog, "Setup");
    return 1;
  }
  if (message == kWmCommand && (LowWord(wParam) == 1 || LowWord(wParam) == 2)) {
    // The value given to EndModalDialog becomes the return value of RunModalDialog.
    EndModalDialog(dialog, LowWord(wParam));
    return 1;
  }
  return 0;
}

}  // namespace

TEST(WindowManagerDialogs, ModalDialogEndsWithEndDialogsValue) {
  // Escape ends with 2 because it arrives as button 2's command; Enter and the default user both
  // press the default button 1.
  struct Case {
    std::vector<std::string> script;
    intptr_t expected;
  } cases[] = {
      {{"click 2"}, 2},
      {{"key escape"}, 2},
      {{"key enter"}, 1},
      {{}, 1},  // the default user presses button 1
      {{"next"}, 1},
  };
  for (const Case& c : cases) {
    TestMachine machine;
    Wizard w = MakeWizard();
    // Statics, because the shown-hook is a capture-less lambda.
    static WindowHandle owner;
    static bool ownerDisabledInside;
    owner = w.main;
    ownerDisabledInside = false;
    // When the restart dialog is shown, notes whether the main window was disabled at that moment;
    // the dialog's parent is expected to be the main window though RunModalDialog was given the
    // page.
    sim::SetWindowShownHook([](WindowHandle shown) {
      char cls[16];
      ClassNameOf(shown, cls, sizeof cls);
      if (std::string(cls) == "#32770" && ParentOf(shown) == owner) ownerDisabledInside = !IsEnabled(owner);
    });
    sim::SetUserActions(c.script);
    intptr_t result = RunModalDialog(nullptr, 131, w.page, RestartProc, 0);
    // The hook is removed so later windows do not write into these statics.
    sim::SetWindowShownHook(nullptr);
    EXPECT_EQ(result, c.expected) << (c.script.empty() ? "default" : c.script[0]);
    EXPECT_TRUE(ownerDisabledInside) << "the owner takes no input while the dialog runs";
    EXPECT_TRUE(IsEnabled(w.main)) << "and is enabled again after it";
    // The dialog is gone and was shown with its texts.
    auto shown = EventsNamed("window_shown");
    ASSERT_FALSE(shown.empty());
    // The last window_shown event holds the restart dialog's transcript, with the texts
    // RestartProc set.
    std::string screen = shown.back()["screen"];
    EXPECT_NE(screen.find("window \"Setup\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("default button 1 \"Restart now\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("text 1000 \"Restart Windows now?\""), std::string::npos) << screen;
    // The commands went to RestartProc; PageProc recorded none.
    EXPECT_EQ(g_seen.commands.size(), 0u) << "the page below heard nothing";
  }
}

TEST(WindowManagerDialogs, ChildTemplatesNeedAParent) {
  TestMachine machine;
  // Template 132 is a child template and cannot be made without a parent; 999 is not in the table.
  EXPECT_EQ(CreateDialogFromTemplate(nullptr, 132, nullptr, PageProc, 0), nullptr);
  EXPECT_EQ(CreateDialogFromTemplate(nullptr, 999, nullptr, PageProc, 0), nullptr) << "no such template";
}

TEST(WindowManagerDialogs, RestartTemplateIsLaidOutFromTheTable) {
  TestMachine machine;
  const DialogTemplate* t = FindDialogTemplate(131);
  ASSERT_NE(t, nullptr);
  // Static, so the capture-less lambda below can hand the handle out.
  static WindowHandle dialog;
  dialog = nullptr;
  sim::SetUserActions({"click 2"});
  RunModalDialog(nullptr, 131, nullptr,
                 [](WindowHandle d, uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
                   if (message == kWmInitDialog) {
                     dialog = d;
                     // The handle in wParam is the first tab stop, button 1.
                     EXPECT_EQ(ControlId(reinterpret_cast<WindowHandle>(wParam)), 1) << "first tab stop";
                     Rect c, b1, b2;
                     ClientRect(d, &c);
                     WindowRect(DialogItem(d, 1), &b1);
                     WindowRect(DialogItem(d, 2), &b2);
                     // 293 x 71 dialog units and the buttons' 80 x 14, as Windows lays them out.
                     EXPECT_EQ(c.right, 513);
                     EXPECT_EQ(c.bottom, 115);
                     EXPECT_EQ(b1.right - b1.left, 140);
                     EXPECT_EQ(b1.bottom - b1.top, 23);
                     EXPECT_LT(b1.left, b2.left);
                     EXPECT_EQ(b1.top, b2.top);
                     EXPECT_EQ(WindowLong(DialogItem(d, 1), kGwlStyle) & kBsTypeMask, kBsDefPushButton);
                     EXPECT_TRUE(WindowLong(d, kGwlStyle) & kWsCaption);
                     // The dialog is still hidden while WM_INITDIALOG runs.
                     EXPECT_FALSE(IsVisible(d)) << "shown after WM_INITDIALOG";
                   }
                   // Any command ends the dialog with its id, so "click 2" makes the result 2.
                   if (message == kWmCommand) EndModalDialog(d, LowWord(wParam));
                   return message == kWmCommand;
                 },
                 0);
  ASSERT_NE(dialog, nullptr);
  // Once RunModalDialog returns, the dialog has been destroyed.
  EXPECT_FALSE(IsWindowHandle(dialog));
  // Templates 112, 113 and 132 are in the table, 114 is not.
  for (uint16_t id : {112, 113, 132}) EXPECT_NE(FindDialogTemplate(id), nullptr) << id;
  EXPECT_EQ(FindDialogTemplate(114), nullptr);
}

TEST(WindowManagerUser, DefaultUserAcceptsTheLicenceAndPressesNext) {
  TestMachine machine;
  Wizard w = MakeWizard();
  g_seen.acceptEnablesNext = true;
  // With Next disabled, the default user first checks 1002; PageProc then enables Next, and the
  // user presses it.
  EnableInput(DialogItem(w.page, 1), false);
  ASSERT_TRUE(RunPage(w.page));
  int clicked = static_cast<int>(kBnClicked);
  EXPECT_EQ(g_seen.commands, (Commands{{1002, clicked}, {1, clicked}}));
  auto actions = EventsNamed("action");
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0]["action"], "check 1002");
  EXPECT_EQ(actions[0]["by"], "default");
  EXPECT_EQ(actions[1]["action"], "next");
}

TEST(WindowManagerUser, DefaultUserGivesUpOnAPageThatNeverEnds) {
  TestMachine machine;
  Wizard w = MakeWizard();
  // Next is vetoed, so each press leaves the page open.
  g_seen.nextVetoed = true;
  // The page ignores the close as well: only the quit message ends the loop.
  sim::SetUserActions({"next"});
  Message m;
  int clicks = 0;
  bool quit = false;
  // The guard stops the loop if no quit ever comes; quit stays false and the assertion below
  // fails.
  for (int guard = 0; guard < 100000; ++guard) {
    if (WaitForMessage(&m) == 0) {
      quit = true;
      break;
    }
    // Counted before the dialog keys and dispatch take the message.
    if (m.message == kBmClick) ++clicks;
    if (!HandleDialogMessage(w.page, &m)) DispatchToWindow(&m);
  }
  ASSERT_TRUE(quit) << "the wait ends";
  // One scripted Next, then one default-user press per unit of patience, after which the user
  // gives up.
  EXPECT_EQ(clicks, 1 + sim::kDefaultUserPatience);
  ASSERT_EQ(EventsNamed("user_gave_up").size(), 1u);
  // Giving up closes the main window, which MainProc records as {-1, 0}.
  EXPECT_EQ(g_seen.commands.back(), (std::pair<int, int>{-1, 0})) << "the user closed the main window";
}

TEST(WindowManagerUser, ANewPageRenewsTheDefaultUsersPatience) {
  TestMachine machine;
  Wizard w = MakeWizard();
  g_seen.nextVetoed = true;
  Message m;
  // Each idle round presses the vetoed Next once, and the queued messages are dispatched so the
  // press is heard.
  for (int i = 0; i < sim::kDefaultUserPatience; ++i) {
    sim::wm::UserIdle();
    while (PeekForMessage(&m, kPmRemove)) DispatchToWindow(&m);
  }
  // Another page is shown: the user goes on.
  WindowHandle second = CreateDialogFromTemplate(nullptr, 112, w.main, PageProc, 0);
  ASSERT_NE(second, nullptr);
  DestroyWindowAndChildren(w.page);
  // One more idle after patience rounds, which without the new page would have been past the
  // limit.
  sim::wm::UserIdle();
  EXPECT_TRUE(EventsNamed("user_gave_up").empty());
}

// The default user answers a box it has already answered since the last new window up to its
// patience; then the run ends there with the question named.
TEST(WindowManagerUser, TheDefaultUserGivesUpAtAQuestionThatKeepsComingBack) {
  TestMachine machine;
  // i runs from 0 to kDefaultUserPatience inclusive, so the same box is answered
  // kDefaultUserPatience + 1 times, each with OK.
  for (int i = 0; i <= sim::kDefaultUserPatience; ++i)
    ASSERT_EQ(ShowMessageBox(nullptr, "Insert disk 2.", "Setup", kMbOkCancel), kIdOk) << i;
  EXPECT_TRUE(EventsNamed("user_gave_up").empty());
  try {
    // The next showing of the same box throws UserGaveUp instead of returning, and its message
    // names the caption and the text.
    ShowMessageBox(nullptr, "Insert disk 2.", "Setup", kMbOkCancel);
    ADD_FAILURE() << "the user answered again";
  } catch (const sim::UserGaveUp& e) {
    EXPECT_EQ(std::string(e.what()),
              "the simulated user gave up after 200 answers without a new window: the message box \"Setup\" keeps "
              "coming back:\nInsert disk 2.");
  }
  EXPECT_EQ(EventsNamed("message_box").size(), 1u + sim::kDefaultUserPatience) << "the last one was not answered";
  auto gaveUp = EventsNamed("user_gave_up");
  ASSERT_EQ(gaveUp.size(), 1u);
  EXPECT_EQ(gaveUp[0]["text"], "Insert disk 2.");
}

TEST(WindowManagerUser, QuestionsThatTakeTurnsComingBackAreNoProgressEither) {
  TestMachine machine;
  int answered = 0;
  try {
    // 10 * kDefaultUserPatience is only a bound; the loop is expected to stop at the exception.
    for (; answered < 10 * sim::kDefaultUserPatience; ++answered)
      ShowMessageBox(nullptr, answered % 2 ? "Retry?" : "Insert disk 2.", "Setup", kMbOkCancel);
  } catch (const sim::UserGaveUp&) {
  }
  // The count of boxes answered before the exception; alternating between two questions counts as
  // no progress.
  EXPECT_EQ(answered, 2 + sim::kDefaultUserPatience);
}

// Boxes that differ, boxes the script answers, and a new window between the same boxes are progress.
TEST(WindowManagerUser, NewQuestionsScriptAnswersAndNewPagesKeepTheDefaultUserGoing) {
  TestMachine machine;
  Wizard w = MakeWizard();
  // Shows the same box the given number of times with the caption "Setup".
  auto askMany = [](int times, const char* text, uint32_t type) {
    for (int i = 0; i < times; ++i) ShowMessageBox(nullptr, text, "Setup", type);
  };
  // kDefaultUserPatience times for each question, which stays within the limit as long as the
  // questions differ.
  askMany(sim::kDefaultUserPatience, "Insert disk 2.", kMbOkCancel);
  // The same text with other buttons is another question.
  askMany(sim::kDefaultUserPatience, "Insert disk 2.", kMbYesNo);
  // A new page: the questions before it are forgotten.
  WindowHandle second = CreateDialogFromTemplate(nullptr, 112, w.main, PageProc, 0);
  ASSERT_NE(second, nullptr);
  askMany(sim::kDefaultUserPatience, "Insert disk 2.", kMbOkCancel);
  // The script's answers are the script's, not the default user's.
  sim::SetUserActions(std::vector<std::string>(3 * sim::kDefaultUserPatience, "answer ok"));
  askMany(3 * sim::kDefaultUserPatience, "Insert disk 2.", kMbOkCancel);
  EXPECT_TRUE(EventsNamed("user_gave_up").empty());
  // kDefaultUserPatience boxes in each of the three rounds and 3 * kDefaultUserPatience in the
  // last, 6 * kDefaultUserPatience in all.
  EXPECT_EQ(EventsNamed("message_box").size(), 6u * sim::kDefaultUserPatience);
}

TEST(WindowManagerTranscript, PagesAreDescribedWhenShown) {
  TestMachine machine;
  // Static, because the hook is a capture-less lambda.
  static std::vector<WindowHandle> shown;
  shown.clear();
  sim::SetWindowShownHook([](WindowHandle h) { shown.push_back(h); });
  Wizard w = MakeWizard();
  sim::SetWindowShownHook(nullptr);
  // The page was made inside the hidden main window, so only the main window's showing fires the
  // hook.
  ASSERT_EQ(shown.size(), 1u) << "the page was made inside the hidden main window";
  EXPECT_EQ(shown[0], w.main);
  EnableInput(DialogItem(w.page, 1045), false);
  SetItemText(w.page, 1004, "C:\\Apps");
  std::string text = sim::DescribeWindow(w.main);
  // One line per visible control in creation order, indented under the window, with its kind, id
  // and text, "default" before the default button, "(disabled)" after a disabled one and [ ] or
  // [x] for check state.
  EXPECT_EQ(text,
            "window \"Setup\"\n"
            "  button 1045 \"< Back\" (disabled)\n"
            "  default button 1 \"Next >\"\n"
            "  button 2 \"Cancel\"\n"
            "  edit 1004 \"C:\\Apps\"\n"
            "  check box 1015 \"Start it\" [ ]\n"
            "  radio button 1002 \"I agree\" [ ]\n"
            "  radio button 1003 \"I do not agree\" [x]\n"
            "  text 1000 \"Read this.\"\n");
  // A hidden control is left out of the transcript.
  ShowWindowAs(DialogItem(w.page, 1015), kSwHide);
  EXPECT_EQ(sim::DescribeWindow(w.main).find("Start it"), std::string::npos) << "hidden controls are left out";
  auto events = EventsNamed("window_shown");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["text"], "Setup");
}

TEST(WindowManagerUser, ScriptLinesAreReadInTheirPlainForm) {
  // Runs of spaces between words become one, but the text after "type ID" and "browse" is kept as
  // written, double spaces included.
  const std::pair<const char*, const char*> cases[] = {
      {"next", "next"},
      {"back", "back"},
      {"cancel", "cancel"},
      {"look", "look"},
      {"click 1014", "click 1014"},
      {"check   1002", "check 1002"},
      {"type 1004 C:\\A  B", "type 1004 C:\\A  B"},
      {"type 1004", "type 1004"},
      {"key enter", "key enter"},
      {"key  escape", "key escape"},
      {"answer  yes", "answer yes"},
      {"answer cancel", "answer cancel"},
      {"browse  C:\\Program Files\\Demo", "browse C:\\Program Files\\Demo"},
      {"browse cancel", "browse cancel"},
  };
  for (const auto& [line, plain] : cases) {
    std::string action, error;
    EXPECT_TRUE(sim::ReadUserAction(line, &action, &error)) << line << ": " << error;
    EXPECT_EQ(action, plain) << line;
  }
}

// An unknown action gets the list of known ones appended; a tab does not separate words, so
// "click\t5" is unknown.
TEST(WindowManagerUser, ABadScriptLineIsRefusedWithWhatItExpects) {
  const char* kKnown =
      " (known: next, back, cancel, click ID, check ID, type ID TEXT, key enter|escape, answer yes|no|ok|cancel, "
      "browse PATH|cancel, look)";
  // An id must be decimal digits from 0 to 65535: signs, letters and values that overflow are
  // refused, and trailing space after "browse" is not a path.
  const std::pair<const char*, std::string> cases[] = {
      {"nxt", std::string("unknown action \"nxt\"") + kKnown},
      {"click\t5", std::string("unknown action \"click\t5\"") + kKnown},
      {"next 1", "next: expected nothing after it, got \"1\""},
      {"look now", "look: expected nothing after it, got \"now\""},
      {"click", "click: expected a control id from 0 to 65535, got nothing"},
      {"click x", "click: expected a control id from 0 to 65535, got \"x\""},
      {"click 12abc", "click: expected a control id from 0 to 65535, got \"12abc\""},
      {"click +5", "click: expected a control id from 0 to 65535, got \"+5\""},
      {"click -1", "click: expected a control id from 0 to 65535, got \"-1\""},
      {"click 70000", "click: expected a control id from 0 to 65535, got \"70000\""},
      {"click 99999999999999999999", "click: expected a control id from 0 to 65535, got \"99999999999999999999\""},
      {"check 1002 1003", "check: expected nothing after the id, got \"1003\""},
      {"type", "type: expected a control id from 0 to 65535, got nothing"},
      {"type 1004abc hello", "type: expected a control id from 0 to 65535, got \"1004abc\""},
      {"key space", "key: expected enter or escape, got \"space\""},
      {"key", "key: expected enter or escape, got nothing"},
      {"answer maybe", "answer: expected yes, no, ok or cancel, got \"maybe\""},
      {"answer yes please", "answer: expected nothing after yes, got \"please\""},
      {"browse", "browse: expected a folder path or cancel, got nothing"},
      {"browse ", "browse: expected a folder path or cancel, got nothing"},
  };
  for (const auto& [line, expected] : cases) {
    std::string action, error;
    EXPECT_FALSE(sim::ReadUserAction(line, &action, &error)) << line;
    EXPECT_EQ(error, expected) << line;
  }
}

TEST(WindowManagerUser, AScriptIsRefusedAtItsFirstBadLine) {
  TestMachine machine;
  std::string path = machine.folder() + "/user.txt";
  std::ofstream(path) << "# the user\nnext\n\ntype 1004 C:\\Tools  # where\nkey space\nclick x\n";
  std::string error;
  EXPECT_FALSE(sim::LoadUserScript(path, &error));
  // The error is prefixed with the path and the line number.
  EXPECT_EQ(error, path + ":5: key: expected enter or escape, got \"space\"");
  // The file is rewritten; a CR before the newline, leading and trailing spaces, trailing comments
  // and runs of spaces between words are all removed.
  std::ofstream(path) << "answer  ok\r\n  type 1004 C:\\Tools  # where\nbrowse   D:\\Data  \n";
  ASSERT_TRUE(sim::LoadUserScript(path, &error)) << error;
  // The loaded script is kept in its plain form.
  EXPECT_EQ(sim::Current().userActions,
            (std::vector<std::string>{"answer ok", "type 1004 C:\\Tools", "browse D:\\Data"}));
}

namespace {

int g_paints;
std::vector<uint32_t> g_colourQueries;

// Each WM_PAINT fills the invalid area with a fresh brush and deletes it, so created and deleted
// objects stay equal.
intptr_t VZ_WINAPI PaintingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmPaint) {
    ++g_paints;
    PaintInfo ps;
    DeviceContext dc = BeginPainting(window, &ps);
    GdiObject brush = NewSolidBrush(0x00FF0000);
    FillWithBrush(dc, &ps.paint, brush);
    DeleteGdiObject(brush);
    EndPainting(window, &ps);
    return 0;
  }
  return DefaultWindowProc(window, message, wParam, lParam);
}

// The WM_CTLCOLOR messages from the message box one to the static one are consecutive, so one
// range test covers them all; each is recorded and answered with the button-face brush.
intptr_t VZ_WINAPI ColouringDialogProc(WindowHandle, uint32_t message, uintptr_t, intptr_t) {
  if (message >= kWmCtlColorMsgBox && message <= kWmCtlColorStatic) {
    g_colourQueries.push_back(message);
    return reinterpret_cast<intptr_t>(SystemColorBrush(kColorBtnFace));
  }
  return message == kWmInitDialog;
}

// Every message waiting, dispatched; the number of WM_PAINT among them.
int DrainPaints() {
  Message m;
  int paints = 0;
  while (PeekForMessage(&m, kPmRemove)) {
    // The comparison adds 1 or 0.
    paints += m.message == kWmPaint;
    DispatchToWindow(&m);
  }
  return paints;
}

}  // namespace

TEST(WindowManagerPainting, InvalidWindowsArePaintedOnceAndControlsAskForColours) {
  TestMachine machine;
  g_paints = 0;
  g_colourQueries.clear();
  ASSERT_TRUE(RegisterWindowClass(WindowClassInfo{0, PaintingProc, nullptr, 0, true, "Painted"}));
  // Created visible, so one paint is already waiting.
  WindowHandle main = CreateWindowOfClass(0, "Painted", "", kWsPopup | kWsVisible, 0, 0, 640, 480, nullptr, 0, nullptr);
  ASSERT_NE(main, nullptr);
  DrainPaints();
  EXPECT_EQ(g_paints, 1) << "a window shown is painted";
  // EndPainting validated the window, so nothing is left to paint.
  EXPECT_EQ(DrainPaints(), 0) << "and then is valid";
  // UpdateNow paints at once, without waiting for the queue.
  InvalidateWindow(main, true);
  UpdateNow(main);
  EXPECT_EQ(g_paints, 2) << "UpdateWindow paints at once";
  EXPECT_EQ(DrainPaints(), 0);
  const sim::DrawingCounts& counts = sim::Windows().drawing;
  EXPECT_EQ(counts.paints, 2u);
  EXPECT_EQ(counts.fills, 2u);
  EXPECT_EQ(counts.objectsCreated, counts.objectsDeleted) << "every brush was deleted";

  // Controls on the page ask their parent dialog for colours when they paint.
  WindowHandle page = CreateDialogFromTemplate(nullptr, 112, main, ColouringDialogProc, 0);
  ASSERT_NE(page, nullptr);
  Control(page, kStaticClass, 1000, 0, 0, 0, 100, 20, "Text");
  Control(page, kEditClass, 1004, 0, 0, 30, 100, 20);
  Control(page, kButtonClass, 1, 0, 0, 60, 100, 20, "Next");
  DrainPaints();
  std::vector<uint32_t> expected{kWmCtlColorStatic, kWmCtlColorEdit, kWmCtlColorBtn};
  // Both lists are sorted, so the order in which the controls paint does not matter.
  std::sort(g_colourQueries.begin(), g_colourQueries.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(g_colourQueries, expected);
  // A read-only edit box is coloured as a label.
  g_colourQueries.clear();
  // Once read-only, the edit box asks with the static colour message.
  SendItemMessage(page, 1004, kEmSetReadOnly, 1, 0);
  InvalidateWindow(DialogItem(page, 1004), true);
  DrainPaints();
  EXPECT_EQ(g_colourQueries, std::vector<uint32_t>{kWmCtlColorStatic});
}

namespace {

std::vector<CharRange> g_selections;

// Records each EN_SELCHANGE range and collapses the selection, returning 1 only for WM_INITDIALOG.
intptr_t VZ_WINAPI SelectionWatcher(WindowHandle dialog, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == kWmNotify) {
    const NotifyHeader* h = reinterpret_cast<const NotifyHeader*>(lParam);
    // lParam points to a SelectionChange whose leading header is a NotifyHeader, so the same
    // pointer is read both ways.
    if (h->code == kEnSelChange) {
      g_selections.push_back(reinterpret_cast<const SelectionChange*>(lParam)->range);
      // As the wizard does with a text that must not be selected: collapse the selection.
      SendMessageTo(h->from, kEmSetSel, static_cast<uintptr_t>(-1), 0);
    }
    (void)dialog;
  }
  return message == kWmInitDialog;
}

}  // namespace

TEST(WindowManagerControls, RichTextReportsSelectionChangesOnlyWhenAsked) {
  TestMachine machine;
  g_selections.clear();
  WindowHandle page = CreateDialogFromTemplate(nullptr, 113, nullptr, SelectionWatcher, 0);
  ASSERT_NE(page, nullptr);
  WindowHandle rich = Control(page, kRichEdit1Class, 100, kEsReadOnly, 0, 0, 200, 100);
  SetText(rich, "Licence text");
  // The event mask is still empty, so this change sends no notification.
  SendMessageTo(rich, kEmSetSel, 0, 7);
  EXPECT_TRUE(g_selections.empty()) << "the event mask does not ask for it";
  SendMessageTo(rich, kEmSetEventMask, 0, static_cast<intptr_t>(kEnmSelChange));
  CharRange r{2, 5};
  // The change to 2..5 is reported, then the collapse to 5..5 is reported too; collapsing again is
  // no change and sends nothing.
  SendMessageTo(rich, kEmExSetSel, 0, reinterpret_cast<intptr_t>(&r));
  // The collapse is a change of its own; collapsing again changes nothing and it settles.
  ASSERT_EQ(g_selections.size(), 2u);
  EXPECT_EQ(g_selections[0].min, 2);
  EXPECT_EQ(g_selections[0].max, 5);
  EXPECT_EQ(g_selections[1].min, 5);
  EXPECT_EQ(g_selections[1].max, 5);
  // The current selection comes back as start and end packed into one value.
  EXPECT_EQ(SendMessageTo(rich, kEmGetSel, 0, 0), static_cast<intptr_t>(MakeLong(5, 5)));
}

namespace {

// The wizard's arrangement: a frame holding a button bar and a page area, each a dialog of
// its own. The frame passes commands on to the bar, the bar asks the page first.
struct Frame {
  WindowHandle frame = nullptr, bar = nullptr, page = nullptr;
  int result = 0;
  // One entry per command the bar forwards, with the page's answer.
  std::vector<std::pair<int, intptr_t>> pageAnswers;  // id, what the page answered
};
Frame g_frame;

// Posting instead of sending makes the command reach the bar later through the message loop, not
// nested inside this call.
intptr_t VZ_WINAPI FrameProc(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmCommand) PostWindowMessage(g_frame.bar, kWmCommand, wParam, lParam);
  return message == kWmInitDialog || message == kWmCommand;
}

intptr_t VZ_WINAPI BarProc(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message != kWmCommand) return message == kWmInitDialog;
  int id = static_cast<int>(LowWord(wParam));
  // FolderPageProc sets kDwlMsgResult to 1 when it refuses Next, and that 1 is the answer seen
  // here; with no page the answer is 0.
  intptr_t answer = g_frame.page ? SendMessageTo(g_frame.page, kWmCommand, wParam, lParam) : 0;
  g_frame.pageAnswers.push_back({id, answer});
  // Only a command the page did not refuse ends the wizard.
  if (answer == 0 && (id == 1 || id == 2 || id == 1045)) g_frame.result = id;
  return 1;
}

// The folder page: Next is refused while the folder is empty.
intptr_t VZ_WINAPI FolderPageProc(WindowHandle page, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == kWmCommand && LowWord(wParam) == 1) {
    char folder[260];
    // GetItemText returns 0 for an empty edit box.
    if (GetItemText(page, 1004, folder, sizeof folder) == 0) {
      SetWindowLongValue(page, kDwlMsgResult, 1);
      return 1;
    }
  }
  return message == kWmInitDialog;
}

// Like RunPage, but a message is offered to the frame, the page and the bar in turn and stops at
// the first that takes it; null handles are skipped.
bool PumpWizard() {
  Message m;
  while (g_frame.result == 0) {
    if (WaitForMessage(&m) == 0) return false;
    bool taken = false;
    for (WindowHandle d : {g_frame.frame, g_frame.page, g_frame.bar})
      if (!taken && d && HandleDialogMessage(d, &m)) taken = true;
    if (!taken) {
      TranslateKeys(&m);
      DispatchToWindow(&m);
    }
  }
  return true;
}

void MakeFrame() {
  g_frame = Frame();
  // The frame has no parent; the bar and the page are its children, both from template 112.
  g_frame.frame = CreateDialogFromTemplate(nullptr, 113, nullptr, FrameProc, 0);
  ASSERT_NE(g_frame.frame, nullptr);
  g_frame.bar = CreateDialogFromTemplate(nullptr, 112, g_frame.frame, BarProc, 0);
  ASSERT_NE(g_frame.bar, nullptr);
  Control(g_frame.bar, kButtonClass, 1045, kWsTabStop, 10, 0, 80, 24, "< Back");
  Control(g_frame.bar, kButtonClass, 1, kWsTabStop | kBsDefPushButton, 100, 0, 80, 24, "Next >");
  Control(g_frame.bar, kButtonClass, 2, kWsTabStop, 190, 0, 80, 24, "Cancel");
  g_frame.page = CreateDialogFromTemplate(nullptr, 112, g_frame.frame, FolderPageProc, 0);
  ASSERT_NE(g_frame.page, nullptr);
  Control(g_frame.page, kEditClass, 1004, kWsTabStop, 10, 10, 300, 20);
  // Focus starts in the page's edit box, so Enter is not on a button and goes to the default
  // button.
  SetFocusTo(DialogItem(g_frame.page, 1004));
}

}  // namespace

TEST(WindowManagerUser, EnterInAPageReachesTheButtonBarThroughTheFrame) {
  TestMachine machine;
  MakeFrame();
  // The first Enter is refused while the edit box is empty, the typing fills it, and the second
  // Enter goes through.
  sim::SetUserActions({"key enter", "type 1004 C:\\Tools", "key enter"});
  ASSERT_TRUE(PumpWizard());
  EXPECT_EQ(g_frame.result, 1);
  // The first Enter was refused by the page (it answered 1), the second went through; the
  // typing went to the page alone.
  std::vector<std::pair<int, intptr_t>> expected{{1, 1}, {1, 0}};
  EXPECT_EQ(g_frame.pageAnswers, expected);

  // Escape, and Cancel clicked in the bar, both end up as Cancel.
  for (const char* action : {"key escape", "cancel"}) {
    g_frame.result = 0;
    sim::SetUserActions({action});
    ASSERT_TRUE(PumpWizard());
    EXPECT_EQ(g_frame.result, 2) << action;
  }

  // The default user presses Next through the same path; the transcript shows the frame.
  g_frame.result = 0;
  // With an empty script the default user acts, pressing Next.
  sim::SetUserActions({});
  ASSERT_TRUE(PumpWizard());
  EXPECT_EQ(g_frame.result, 1);
  std::string screen = sim::DescribeWindow(g_frame.frame);
  EXPECT_NE(screen.find("default button 1 \"Next >\""), std::string::npos) << screen;
  EXPECT_NE(screen.find("edit 1004 \"C:\\Tools\""), std::string::npos) << screen;
}
