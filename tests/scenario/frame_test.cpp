// The wizard's windows on the simulated machine: the main window and the frame with its areas
// laid out from a package written byte by byte, the controls of the control records, marked-up
// texts, the button bar's commands and the cancel question, the single-instance reply and the
// restart question.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/run_state.h"
#include "install/install_state.h"
#include "package/loader.h"
#include "package/package_bytes.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "platform/drawing.h"
#include "platform/sim/machine.h"
#include "platform/sim/window_manager.h"
#include "platform/windows.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"
#include "wizard/frame.h"
#include "wizard/link_table.h"
#include "wizard/main_window.h"
#include "wizard/markup_text.h"
#include "wizard/restart_dialog.h"
#include "wizard/wizard_state.h"

using namespace plat;

namespace {

constexpr int kWidth = 500, kHeight = 360, kBarHeight = 40, kSideWidth = 100, kBannerHeight = 50;
constexpr uint32_t kPageText = 0x00112233;
constexpr uint32_t kReadOnlyRich = kWsChild | kWsVisible | kEsReadOnly | kEsMultiline;

struct Control {
  uint16_t type, id;
  uint32_t style, flags;
  int32_t left, top, right, bottom;
};

Bytes ControlBytes(const Control& c) {
  Bytes b;
  PutU16(b, c.type);
  PutU16(b, c.id);
  PutU32(b, c.style);
  PutU32(b, 0);
  PutU32(b, c.flags);
  for (int32_t v : {c.left, c.top, c.right, c.bottom}) PutU32(b, static_cast<uint32_t>(v));
  return b;
}

struct Layout {
  uint32_t displayFlags = 0;
  std::vector<Control> page = {
      {1, 1000, kWsChild | kWsVisible, 0, 10, 10, 200, 30},
      {8, 1005, kWsChild | kWsVisible, 0, 10, 40, 200, 60},  // a type without a class
      {15, 1001, kReadOnlyRich, 0, 8, 8, 0xFFFF, 0xFFFF},
      {2, 1004, kWsChild | kWsVisible | kWsTabStop, 0, 10, 70, 210, 90},
      {15, 1002, kWsChild | kWsVisible | kEsReadOnly | kEsAutoVScroll, 1, 10, 100, 200, 150},
  };
  std::vector<Control> banner = {{1, 1046, kWsChild | kWsVisible, 0, 5, 5, 300, 25}};
};

// A setup header with the wizard's size, the button bar (Back, Next, Cancel) and a page
// record for page type 0.
Bytes SetupHeader(const Layout& layout) {
  Bytes h = EmptySetupHeader();
  SetU32(h, 0, layout.displayFlags);
  SetU32(h, 4, 0x00FF8000);
  SetU32(h, 8, 0x00FFFFFF);
  SetU32(h, 12, kWidth);
  SetU32(h, 16, kHeight);
  SetU32(h, 20, 1);
  SetU32(h, 84, 0xFFFFFFFF);
  SetU32(h, 88, kBarHeight);
  SetU32(h, 92, 3);
  SetU32(h, 96, static_cast<uint32_t>(h.size()));
  const uint32_t buttons = kWsChild | kWsVisible | kWsTabStop;
  h += ControlBytes({3, 1045, buttons, 0, 200, 8, 280, 32});
  h += ControlBytes({3, 1, buttons | kBsDefPushButton, 0, 290, 8, 370, 32});
  h += ControlBytes({3, 2, buttons, 0, 400, 8, 480, 32});
  uint32_t record = static_cast<uint32_t>(h.size());
  SetU32(h, 126, record);
  Bytes p;
  for (uint32_t v : {0u, 0x00FFFFFFu, kPageText, 0xFFFFFFFFu, uint32_t(kSideWidth), 0xFFFFFFFFu, 0u,
                     uint32_t(kBannerHeight), 0x00FFFFFFu, 0x00AA0000u, 0u})
    PutU32(p, v);
  PutU16(p, static_cast<uint16_t>(layout.page.size()));
  PutU16(p, static_cast<uint16_t>(layout.banner.size()));
  PutU32(p, 56);
  PutU32(p, static_cast<uint32_t>(56 + 32 * layout.page.size()));
  for (const Control& c : layout.page) p += ControlBytes(c);
  for (const Control& c : layout.banner) p += ControlBytes(c);
  return h + p;
}

Bytes TitleStyle() {
  Bytes t;
  PutU32(t, 0x00404040);
  PutU32(t, 0x00FFFFFF);
  PutU32(t, 1);
  t += std::string(60, '\0');
  return t;
}

void Load(TestMachine& m, const Layout& layout = Layout(), bool title = false) {
  LanguageSpec s;
  s.groups.resize(9);
  s.groups[6] = std::vector<std::string>(9);
  s.groups[6][8] = "Restart <b>now</b>?";
  s.groups[7] = std::vector<std::string>(16);
  s.groups[7][0] = "Demo Setup";
  s.groups[7][13] = "Stop the installation?";
  s.groups[7][14] = "Really cancel?";
  s.groups[7][15] = "Setup was cancelled.";
  s.groups[8] = {"< &Back", "<b>Next</b> >", "Cancel", "Install", "x", "y", "Restart"};
  Bytes list;
  PutU32(list, 0);
  Bytes records = Record(5173, SetupHeader(layout)) + Record(5182, LanguageBlockContent(s)) + Record(5178, list);
  if (title) records += Record(5176, std::string("Demo Product") + '\0') + Record(5181, TitleStyle());
  m.WriteFile("C:\\setup.exe", StubAndSignature() + records + DataSection(""));
  FreePackage();
  ResetRunState();
  ResetWizard();
  ClearLinkTable();
  sim::Current().programPath = "C:\\setup.exe";
  ASSERT_TRUE(InitInstance(nullptr));
  g_startup.screenWidth = 1024;
  g_startup.screenHeight = 768;
  strcpy(g_text.setupProgramPath, "C:\\setup.exe");
  ASSERT_EQ(LoadInstallerPackage(), kLoadOk);
  ActivateLanguage(0);
  ASSERT_TRUE(RegisterMainClass(nullptr));
}

sim::SimWindow& Sim(WindowHandle w) {
  sim::SimWindow* s = sim::FindWindow(w);
  EXPECT_NE(s, nullptr);
  static sim::SimWindow none;
  return s ? *s : none;
}

std::string TextOf(WindowHandle w) {
  char buffer[512];
  GetText(w, buffer, sizeof buffer);
  return buffer;
}

// Shows page type 0 in a page area whose procedure is the base procedure (or another).
WindowHandle ShowPageArea(DialogProc proc = PageAreaDialogProc) {
  g_wizard.currentPage = 0;
  g_wizard.pageRecord = g_package.header.pageRecords[0];
  g_wizard.buttonMask = kButtonBack | kButtonNext | kButtonCancel;
  return CreateDialogFromTemplate(nullptr, kTemplatePageArea, g_wizard.frame, proc, 0);
}

std::vector<nlohmann::ordered_json> MessageBoxes() {
  std::vector<nlohmann::ordered_json> out;
  for (auto& e : sim::ReadEvents())
    if (e["event"] == "message_box") out.push_back(e);
  return out;
}

// Dispatches what is queued (posted commands), as the message pump would.
void PumpPending() {
  Message msg;
  while (PeekForMessage(&msg, kPmNoRemove) && msg.message != kWmQuit) {
    PeekForMessage(&msg, kPmRemove);
    DispatchToWindow(&msg);
  }
}

void Geometry(WindowHandle w, int x, int y, int width, int height) {
  sim::SimWindow& s = Sim(w);
  EXPECT_EQ(s.x, x);
  EXPECT_EQ(s.y, y);
  EXPECT_EQ(s.width, width);
  EXPECT_EQ(s.height, height);
}

TEST(FrameWindows, WindowedModeBuildsTheFrameAndItsAreas) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle main = g_wizard.mainWindow;
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(TextOf(main), "Demo Setup");
  EXPECT_TRUE(IsVisible(main));
  // The main window's client area is exactly the wizard, centred on the screen.
  Rect client;
  ClientRect(main, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  EXPECT_EQ(Sim(main).x, (1024 - Sim(main).width) / 2);
  EXPECT_EQ(Sim(main).y, (768 - Sim(main).height) / 2);

  ASSERT_NE(g_wizard.frame, nullptr);
  EXPECT_EQ(ParentOf(g_wizard.frame), main);
  Geometry(g_wizard.frame, 0, 0, kWidth, kHeight);
  ASSERT_NE(g_wizard.banner, nullptr);
  ASSERT_NE(g_wizard.sidePanel, nullptr);
  ASSERT_NE(g_wizard.buttonBar, nullptr);
  EXPECT_FALSE(IsVisible(g_wizard.banner)) << "shown by the page display";
  EXPECT_FALSE(IsVisible(g_wizard.sidePanel));
  EXPECT_TRUE(IsVisible(g_wizard.buttonBar));
  Geometry(g_wizard.buttonBar, 0, kHeight - kBarHeight, kWidth, kBarHeight);
  EXPECT_NE(g_wizard.dialogFont, nullptr);

  // The buttons with their captions, tags taken out.
  EXPECT_EQ(g_wizard.nextButton, DialogItem(g_wizard.buttonBar, 1));
  EXPECT_EQ(g_wizard.cancelButton, DialogItem(g_wizard.buttonBar, 2));
  EXPECT_EQ(TextOf(DialogItem(g_wizard.buttonBar, 1045)), "< &Back");
  EXPECT_EQ(TextOf(g_wizard.nextButton), "Next >");
  EXPECT_EQ(TextOf(g_wizard.cancelButton), "Cancel");
  EXPECT_EQ(Sim(g_wizard.nextButton).font, reinterpret_cast<uintptr_t>(g_wizard.dialogFont));
  Geometry(g_wizard.nextButton, 290, 8, 80, 24);

  // Everything goes with the main window; its end posts the quit message.
  DestroyWindowAndChildren(main);
  EXPECT_EQ(g_wizard.mainWindow, nullptr);
  EXPECT_EQ(g_wizard.frame, nullptr);
  EXPECT_EQ(g_wizard.buttonBar, nullptr);
  EXPECT_EQ(g_wizard.dialogFont, nullptr);
  Message msg;
  bool quit = false;
  while (!quit && PeekForMessage(&msg, kPmRemove)) quit = msg.message == kWmQuit;
  EXPECT_TRUE(quit);
}

TEST(FrameWindows, PageAreaControlsComeFromTheControlRecords) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle area = ShowPageArea();
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(g_wizard.pageArea, area);
  // Right of the side panel, below the banner, above the button bar.
  Geometry(area, kSideWidth, kBannerHeight, kWidth - kSideWidth, kHeight - kBarHeight - kBannerHeight);

  std::vector<std::pair<int, std::string>> made;
  for (WindowHandle c = RelatedWindow(area, kGwChild); c; c = RelatedWindow(c, kGwHwndNext))
    made.push_back({ControlId(c), Sim(c).className});
  std::vector<std::pair<int, std::string>> expected = {
      {1000, "STATIC"}, {1001, "RichEdit20A"}, {1004, "EDIT"}, {1002, "RichEdit20A"}};
  EXPECT_EQ(made, expected) << "the record of type 8 creates nothing and shifts nothing";
  Geometry(DialogItem(area, 1000), 10, 10, 190, 20);
  // The fill control takes the wizard's size, whatever the banner and side panel take.
  Geometry(DialogItem(area, 1001), 8, 8, kWidth - 16, kHeight - kBarHeight - 10);
  Geometry(DialogItem(area, 1004), 10, 70, 200, 20);

  // Rich texts are subclassed; a non-selectable one reports selection changes so that its
  // selection can be taken away, a selectable one does not.
  WindowHandle fixed = DialogItem(area, 1001), selectable = DialogItem(area, 1002);
  EXPECT_EQ(WindowLong(fixed, kGwlWndProc), reinterpret_cast<intptr_t>(RichTextSubclassProc));
  EXPECT_NE(WindowLong(fixed, kGwlUserData), 0);
  EXPECT_EQ(Sim(fixed).eventMask, kEnmLink | kEnmSelChange);
  EXPECT_EQ(Sim(selectable).eventMask, kEnmLink);

  // Colours: the page's text colour and background with its brush; edits keep the system's
  // background (edit background -1) but take the text colour.
  EXPECT_EQ(SendMessageTo(area, kWmCtlColorStatic, 0xDC, 0), reinterpret_cast<intptr_t>(g_wizard.pageBrush));
  EXPECT_EQ(SendMessageTo(area, kWmCtlColorEdit, 0xDC, 0), reinterpret_cast<intptr_t>(g_wizard.editBrush));

  DestroyWindowAndChildren(area);
  EXPECT_EQ(g_wizard.pageArea, nullptr);
  EXPECT_EQ(g_wizard.pageBrush, nullptr);
  EXPECT_EQ(g_wizard.editBrush, nullptr);
}

TEST(FrameWindows, BannerControlsAndDestroyChildren) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  const uint8_t* record = g_package.header.pageRecords[0];
  g_wizard.currentPage = 0;
  g_wizard.pageRecord = record;
  CreateControls(g_wizard.banner, 1, record + 56 + 32 * 5, 0x00FFFFFF, 0xFFFFFFFF);
  ASSERT_NE(DialogItem(g_wizard.banner, 1046), nullptr);
  // No banner brush yet (the page display makes it): default colours.
  EXPECT_EQ(SendMessageTo(g_wizard.banner, kWmCtlColorStatic, 0xDC, 0), 0);
  g_wizard.bannerBrush = NewSolidBrush(0x00FFFFFF);
  EXPECT_EQ(SendMessageTo(g_wizard.banner, kWmCtlColorStatic, 0xDC, 0), reinterpret_cast<intptr_t>(g_wizard.bannerBrush));
  DestroyChildren(g_wizard.banner);
  EXPECT_EQ(RelatedWindow(g_wizard.banner, kGwChild), nullptr);
  EXPECT_NE(g_wizard.banner, nullptr);
}

TEST(FrameWindows, BackgroundModeCoversTheScreenAndPaintsWithoutLeaks) {
  TestMachine m;
  Layout layout;
  layout.displayFlags = display_flag::kBackgroundWindow | display_flag::kGradient;
  Load(m, layout, true);
  ASSERT_TRUE(CreateMainWindow());
  Geometry(g_wizard.mainWindow, 0, 0, 1024, 768);
  EXPECT_EQ(Sim(g_wizard.mainWindow).style & kWsPopup, kWsPopup);
  // The frame is a captioned popup owned by the main window, centred on the screen.
  WindowHandle frame = g_wizard.frame;
  EXPECT_EQ(Sim(frame).style & kWsChild, 0u);
  Rect client;
  ClientRect(frame, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);
  EXPECT_EQ(Sim(frame).x, 512 - Sim(frame).width / 2);
  EXPECT_EQ(Sim(frame).y, 384 - Sim(frame).height / 2);

  sim::DrawingCounts before = sim::Windows().drawing;
  InvalidateWindow(g_wizard.mainWindow, true);
  UpdateNow(g_wizard.mainWindow);
  sim::DrawingCounts after = sim::Windows().drawing;
  EXPECT_EQ(after.paints, before.paints + 1);
  EXPECT_EQ(after.fills - before.fills, (768u + 7) / 8) << "one band of eight rows at a time";
  EXPECT_EQ(after.texts - before.texts, 2u) << "the title's shadow and the title";
  EXPECT_EQ(after.objectsCreated - before.objectsCreated, after.objectsDeleted - before.objectsDeleted)
      << "every brush, font and bitmap of the paint is deleted";

  // Minimised, nothing is painted.
  ShowWindowAs(g_wizard.mainWindow, kSwMinimize);
  before = sim::Windows().drawing;
  InvalidateWindow(g_wizard.mainWindow, true);
  UpdateNow(g_wizard.mainWindow);
  EXPECT_EQ(sim::Windows().drawing.paints, before.paints);
}

TEST(FrameWindows, PathHashReplyAndCloseBoxes) {
  TestMachine m;
  Load(m);
  g_startup.pathHash = 0x5EED1234;
  ASSERT_TRUE(CreateMainWindow());
  EXPECT_EQ(SendMessageTo(g_wizard.mainWindow, kWmPathHashQuery, 1, 2), 0x5EED1234);
  EXPECT_EQ(SendMessageTo(g_wizard.mainWindow, kWmPathHashQuery, 1, 3), 0);
  EXPECT_EQ(SendMessageTo(g_wizard.mainWindow, kWmPathHashQuery, 0, 2), 0);

  // Closing the main window or the frame acts as Cancel (here on a page that ends at once).
  g_wizard.buttonMask = kButtonCancel | kButtonCancelAtOnce;
  SendMessageTo(g_wizard.mainWindow, kWmSysCommand, kScClose, 0);
  EXPECT_TRUE(IsWindowHandle(g_wizard.mainWindow)) << "the window is not closed by itself";
  EXPECT_EQ(g_run.pageResult, 0) << "the command is posted";
  PumpPending();
  EXPECT_EQ(g_run.pageResult, kPageResultCancel);
  g_run.pageResult = 0;
  SendMessageTo(g_wizard.frame, kWmSysCommand, kScClose, 0);
  PumpPending();
  EXPECT_EQ(g_run.pageResult, kPageResultCancel);
  EXPECT_TRUE(MessageBoxes().empty()) << "no question for a page that ends at once";
}

// A page that keeps the wizard on it when Next is pressed.
intptr_t VZ_WINAPI VetoingPage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kWmCommand && LowWord(wParam) == 1) return VetoCommand(window);
  return PageAreaDialogProc(window, message, wParam, lParam);
}

TEST(FrameButtons, BackNextAndTheButtonMask) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  ASSERT_NE(ShowPageArea(), nullptr);
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 1, 0);
  EXPECT_EQ(g_run.pageResult, kPageResultNext);
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 1045, 0);
  EXPECT_EQ(g_run.pageResult, kPageResultBack);

  // Enter and Escape reach the frame as IDOK and IDCANCEL and are forwarded to the button bar.
  g_run.pageResult = 0;
  PostWindowMessage(g_wizard.frame, kWmCommand, 1, 0);
  PumpPending();
  EXPECT_EQ(g_run.pageResult, kPageResultNext);

  // A Next the page does not offer (the licence not accepted yet) does nothing, even by key.
  g_run.pageResult = 0;
  g_wizard.buttonMask = kButtonBack | kButtonCancel;
  PostWindowMessage(g_wizard.frame, kWmCommand, 1, 0);
  PumpPending();
  EXPECT_EQ(g_run.pageResult, 0);
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 1045, 0);
  EXPECT_EQ(g_run.pageResult, kPageResultBack);
}

TEST(FrameButtons, APageCanVetoNext) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  ASSERT_NE(ShowPageArea(VetoingPage), nullptr);
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 1, 0);
  EXPECT_EQ(g_run.pageResult, 0);
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 1045, 0);
  EXPECT_EQ(g_run.pageResult, kPageResultBack);
}

TEST(FrameButtons, CancelAsksTheCancelQuestion) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  ASSERT_NE(ShowPageArea(), nullptr);

  sim::SetUserActions({"answer no"});
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 2, 0);
  EXPECT_EQ(g_run.pageResult, 0);
  EXPECT_FALSE(g_run.cancelled);
  auto boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << "no notice after No";
  EXPECT_EQ(boxes[0]["text"], "Really cancel?");
  EXPECT_EQ(boxes[0]["caption"], "Demo Setup");

  sim::SetUserActions({"answer yes"});
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 2, 0);
  EXPECT_EQ(g_run.pageResult, kPageResultCancel);
  EXPECT_TRUE(g_run.cancelled);
  boxes = MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1]["text"], "Really cancel?");
  EXPECT_EQ(boxes[2]["text"], "Setup was cancelled.");

  // While installing the question is the installation's.
  g_run.pageResult = 0;
  g_install.installing = true;
  sim::SetUserActions({"answer no"});
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 2, 0);
  EXPECT_EQ(MessageBoxes().back()["text"], "Stop the installation?");
  EXPECT_EQ(g_run.pageResult, 0);

  // Once cancelling is no longer allowed, Cancel does nothing at all.
  g_install.noCancel = true;
  size_t asked = MessageBoxes().size();
  SendMessageTo(g_wizard.buttonBar, kWmCommand, 2, 0);
  EXPECT_EQ(MessageBoxes().size(), asked);
  EXPECT_EQ(g_run.pageResult, 0);
}

// Records the formats a rich-text control is given, and passes every message on.
struct FormatLog {
  std::vector<std::pair<int32_t, int32_t>> ranges;
  std::vector<uint32_t> masks, effects, colours;
  std::vector<int32_t> heights;
  WindowProc previous = nullptr;
};
FormatLog g_log;

intptr_t VZ_WINAPI RecordingProc(WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kEmExSetSel) {
    auto* r = reinterpret_cast<const CharRange*>(lParam);
    g_log.ranges.push_back({r->min, r->max});
  }
  if (message == kEmSetCharFormat) {
    const uint8_t* f = reinterpret_cast<const uint8_t*>(lParam);
    uint32_t v[6];
    memcpy(v, f, sizeof v);
    EXPECT_EQ(v[0], 60u) << "CHARFORMAT's size";
    g_log.masks.push_back(v[1]);
    g_log.effects.push_back(v[2]);
    g_log.heights.push_back(static_cast<int32_t>(v[3]));
    g_log.colours.push_back(v[5]);
  }
  return g_log.previous(w, message, wParam, lParam);
}

TEST(WizardMarkupText, RichTextGetsFormatsLinksAndIsDisabledWhenItNeedsNoInput) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle area = ShowPageArea();
  WindowHandle rich = DialogItem(area, 1001);
  ASSERT_NE(rich, nullptr);
  g_log = FormatLog();
  g_log.previous = reinterpret_cast<WindowProc>(SetWindowLongValue(rich, kGwlWndProc, reinterpret_cast<intptr_t>(RecordingProc)));
  sim::SimWindow& s = Sim(rich);
  uint32_t maskBefore = s.eventMask;

  SetMarkupText(rich, "Read <b>this</b> and <link=#InstallDir#\\readme.txt>that</link>.");
  EXPECT_EQ(TextOf(rich), "Read this and that.");
  EXPECT_EQ(s.eventMask, maskBefore) << "the event mask is put back";
  // The page's text colour over everything first, then the spans in the order they ended.
  std::vector<std::pair<int32_t, int32_t>> ranges = {{0, 0x7FFFFFFF}, {5, 9}, {14, 18}};
  EXPECT_EQ(g_log.ranges, ranges);
  ASSERT_EQ(g_log.masks.size(), 3u);
  EXPECT_EQ(g_log.masks[0], 0x40000000u);
  EXPECT_EQ(g_log.colours[0], kPageText);
  EXPECT_EQ(g_log.masks[1], 0x1u);
  EXPECT_EQ(g_log.effects[1], 0x1u);
  EXPECT_EQ(g_log.masks[2], 0x20u);
  EXPECT_EQ(g_log.effects[2], 0x20u);
  EXPECT_EQ(s.selStart, s.selEnd) << "no selection is left";
  ASSERT_NE(FindLinkTarget(rich, 14), nullptr);
  EXPECT_STREQ(FindLinkTarget(rich, 14), "#InstallDir#\\readme.txt");
  EXPECT_TRUE(IsEnabled(rich)) << "a text with a link can be clicked";

  // A new text without links: the old link is forgotten, and a read-only text without
  // scrolling needs no input.
  g_log = FormatLog{{}, {}, {}, {}, {}, g_log.previous};
  SetMarkupText(rich, "<fontsize=1x2>big</font> plain");
  EXPECT_EQ(TextOf(rich), "big plain");
  EXPECT_EQ(FindLinkTarget(rich, 14), nullptr);
  EXPECT_FALSE(IsEnabled(rich));
  ASSERT_EQ(g_log.heights.size(), 2u);
  EXPECT_EQ(g_log.masks[1], 0x80000000u);
  EXPECT_EQ(g_log.heights[1], 240);

  // A scrolling rich text stays enabled.
  WindowHandle scrolling = DialogItem(area, 1002);
  SetMarkupText(scrolling, "<i>long</i> text");
  EXPECT_EQ(TextOf(scrolling), "long text");
  EXPECT_TRUE(IsEnabled(scrolling));
}

TEST(WizardMarkupText, PlainControlsGetTheTextWithoutTags) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle area = ShowPageArea();
  WindowHandle label = DialogItem(area, 1000);
  SetMarkupText(label, "A <b>bold</b> <link=x.txt>link</link> </i>stray <tag");
  EXPECT_EQ(TextOf(label), "A bold link </i>stray <tag");
  EXPECT_EQ(FindLinkTarget(label, 7), nullptr) << "only rich texts keep links";
  EXPECT_TRUE(IsEnabled(label));
  SetMarkupText(label, "<b>");
  EXPECT_EQ(TextOf(label), "");
  SetMarkupText(nullptr, "nothing happens");
}

TEST(WizardRichText, NonSelectableTextsLoseTheirSelectionAndFocus) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle area = ShowPageArea();
  WindowHandle fixed = DialogItem(area, 1001), selectable = DialogItem(area, 1002);
  SetText(fixed, "some text here");
  SetText(selectable, "some text here");
  // The control reports the selection to the page area, whose base procedure collapses it.
  SendMessageTo(fixed, kEmSetSel, 2, 6);
  EXPECT_EQ(Sim(fixed).selStart, Sim(fixed).selEnd);
  SendMessageTo(selectable, kEmSetSel, 2, 6);
  EXPECT_EQ(Sim(selectable).selStart, 2);
  EXPECT_EQ(Sim(selectable).selEnd, 6);

  // A disabled text is painted as an enabled one and stays disabled.
  EnableInput(fixed, false);
  InvalidateWindow(fixed, true);
  UpdateNow(fixed);
  EXPECT_FALSE(IsEnabled(fixed));
  EXPECT_FALSE(Sim(fixed).dirty) << "painted once, nothing left to paint";
}

TEST(WizardRichText, LinkClicksResolveTheirTarget) {
  TestMachine m;
  Load(m);
  strcpy(g_text.installFolder, "C:\\Program Files\\Demo\\");
  ASSERT_TRUE(CreateMainWindow());
  WindowHandle area = ShowPageArea();
  WindowHandle rich = DialogItem(area, 1001);
  SetMarkupText(rich, "See <link=#InstallDir#\\readme.txt>the notes</link> or www.example.com/start <link=>x</link>");
  char target[500], type[5];
  ASSERT_TRUE(ResolveLinkClick(rich, CharRange{4, 13}, target, sizeof target, type));
  EXPECT_STREQ(type, ".txt");
  EXPECT_NE(std::string(target).find("readme.txt"), std::string::npos);
  EXPECT_EQ(std::string(target).find('#'), std::string::npos) << "path variables are expanded: " << target;
  // A detected address has no stored target: its own text, opened as a web page.
  ASSERT_TRUE(ResolveLinkClick(rich, CharRange{17, 38}, target, sizeof target, type));
  EXPECT_STREQ(target, "www.example.com/start");
  EXPECT_STREQ(type, ".htm");
  // A link text longer than the buffer is cut, never overrun.
  char small[8];
  ASSERT_TRUE(ResolveLinkClick(rich, CharRange{17, 38}, small, sizeof small, type));
  EXPECT_STREQ(small, "www.exa");
  EXPECT_FALSE(ResolveLinkClick(rich, CharRange{-1, 5}, target, sizeof target, type));
  EXPECT_FALSE(ResolveLinkClick(rich, CharRange{5, 5}, target, sizeof target, type));

  // The notification path: a click (button up) on a link of a rich text opens its target with
  // the shell, from the target's folder; a notification from a window that is not a rich text
  // is ignored.
  m.WriteFile("C:\\Program Files\\Demo\\readme.txt", "notes");
  LinkNotify click{{rich, 1001, kEnLink}, kWmLButtonUp, 0, 0, {4, 13}};
  EXPECT_EQ(SendMessageTo(area, kWmNotify, 1001, reinterpret_cast<intptr_t>(&click)), 0);
  std::vector<nlohmann::ordered_json> opened;
  for (const auto& e : m.Events())
    if (e["event"] == "document_opened") opened.push_back(e);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["path"], "C:\\Program Files\\Demo\\readme.txt");
  EXPECT_EQ(opened[0]["folder"], "C:\\Program Files\\Demo");
  LinkNotify foreign{{DialogItem(area, 1000), 1000, kEnSelChange}, 0, 0, 0, {0, 0}};
  SendMessageTo(DialogItem(area, 1000), kEmSetSel, 0, 0);
  EXPECT_EQ(SendMessageTo(area, kWmNotify, 1000, reinterpret_cast<intptr_t>(&foreign)), 0);
}

TEST(WizardRestartDialog, AnswersAndTexts) {
  TestMachine m;
  Load(m);
  ASSERT_TRUE(CreateMainWindow());
  std::string question, yes, later;
  sim::SetWindowShownHook([&](WindowHandle w) {
    if (ControlId(w) == 0 && DialogItem(w, 1000)) {
      question = TextOf(DialogItem(w, 1000));
      yes = TextOf(DialogItem(w, 1));
      later = TextOf(DialogItem(w, 2));
    }
  });
  sim::SetUserActions({"click 1"});
  EXPECT_EQ(AskRestart(), 1);
  EXPECT_EQ(question, "Restart now?");
  EXPECT_EQ(yes, "Restart");
  EXPECT_EQ(later, "Cancel");
  sim::SetUserActions({"click 2"});
  EXPECT_EQ(AskRestart(), 2);
  sim::SetUserActions({"key escape"});
  EXPECT_EQ(AskRestart(), 2);
  sim::SetWindowShownHook(nullptr);
  EXPECT_TRUE(IsEnabled(g_wizard.mainWindow)) << "the owner is enabled again";
}

}  // namespace
