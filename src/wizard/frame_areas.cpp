// The wizard frame, the banner, the side panel, the button bar and the page area.
#include <string.h>

#include "common/bytes.h"
#include "common/run_state.h"
#include "install/install_state.h"
#include "package/package_state.h"
#include "package/settings.h"
#include "wizard/frame.h"
#include "wizard/main_window.h"
#include "wizard/markup_text.h"
#include "wizard/message_box.h"
#include "wizard/wizard_state.h"

namespace {

using namespace plat;

// The frame's style in background mode, for its outer size.
constexpr uint32_t kFrameStyle = kWsPopup | kWsBorder | kWsSysMenu | kWsDlgFrame | kDsModalFrame;

// Gives 0 unless all four bytes lie inside the header block, so a short or missing header reads as
// zero sizes and colours.
uint32_t HeaderU32(uint32_t offset) {
  const Block& h = g_package.header.block;
  return h.data && RangeWithin(h.size, offset, 4) ? ReadU32(h.data + offset) : 0;
}

// Only a null record is checked for, and it reads as 0. The offset is not checked against the
// record's size.
uint32_t PageU32(const uint8_t* record, uint32_t offset) { return record ? ReadU32(record + offset) : 0; }

// A null record gives a side panel 0 wide and a banner 0 high, so the page area fills everything
// above the button bar.
PageSize PageSizeOf(const uint8_t* record) {
  return PageSize{static_cast<int32_t>(PageU32(record, page::kSidePanelWidth)),
                  static_cast<int32_t>(PageU32(record, page::kBannerHeight))};
}

GdiObject BrushOf(uint32_t colour, int systemColour) {
  return NewSolidBrush(colour == kDefaultColour ? SystemColor(systemColour) : colour);
}

// The handle is set to null, so a second call on the same brush does nothing.
void DeleteBrush(GdiObject* brush) {
  if (*brush) DeleteGdiObject(*brush);
  *brush = nullptr;
}

bool IsColourMessage(uint32_t message) {
  return message == kWmCtlColorMsgBox || message == kWmCtlColorBtn || message == kWmCtlColorDlg ||
         message == kWmCtlColorStatic;
}

// Sets the colours (each only when not the system's) and answers with the brush; 0 (default
// colours) when both are the system's.
intptr_t AnswerColours(uintptr_t dc, uint32_t text, uint32_t background, GdiObject brush) {
  // Returning 0 leaves the colours to the dialog manager. Otherwise the brush handle itself is the
  // answer to the colour message.
  if (text == kDefaultColour && background == kDefaultColour) return 0;
  DeviceContext context = reinterpret_cast<DeviceContext>(dc);
  if (text != kDefaultColour) SetTextColour(context, text);
  if (background != kDefaultColour) SetBackColour(context, background);
  return reinterpret_cast<intptr_t>(brush);
}

void Place(WindowHandle window, const Rect& r) {
  SetWindowPosition(window, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), kSwpNoZOrder);
}

void PositionFrame(WindowHandle frame) {
  WizardSize wizard = CurrentWizardSize();
  // Outside background mode the frame is placed at 0,0 with the wizard size as its window size.
  if (!BackgroundMode()) {
    SetWindowPosition(frame, nullptr, 0, 0, wizard.width, wizard.height, kSwpNoZOrder);
    return;
  }
  Rect outer{0, 0, wizard.width, wizard.height};
  // In background mode the wizard size is the client size, and the outer size is grown by the
  // borders that kFrameStyle adds.
  AdjustRectForStyle(&outer, kFrameStyle, 0);
  Rect main{0, 0, 0, 0};
  // Without a main window the rectangle stays empty, and FrameOrigin then puts the frame at 0,0.
  // For a frame 500 wide, max_x is −500, so x is cut to −500 and then raised to 0.
  if (g_wizard.mainWindow) WindowRect(g_wizard.mainWindow, &main);
  Point centre{g_startup.screenWidth / 2, g_startup.screenHeight / 2};
  Point at = FrameOrigin(centre, RectWidth(outer), RectHeight(outer), RectWidth(main), RectHeight(main));
  SetWindowPosition(frame, nullptr, at.x, at.y, RectWidth(outer), RectHeight(outer), kSwpNoZOrder);
}

// The picture of a page record's picture number in the picture table, when it has one.
bool TablePicture(uint32_t number, PackedBitmap* picture) {
  const Block& table = g_package.pictureTable;
  // A picture number of 0 means the page has no picture, and the table is not searched.
  return number != 0 && table.data && FindTablePicture(table.data, table.size, number, picture);
}

// What the banner and the side panel each take from the page record to paint themselves.
struct AreaLook {
  // The two flags are bits in the page record's flags field.
  uint32_t lineFlag;
  uint32_t framedFlag;
  // These two fields are offsets into the page record.
  uint32_t pictureField;
  uint32_t colourField;
  // These build the line and picture rectangles from the area's client rectangle.
  Rect (*lineRect)(const Rect& client);
  Rect (*pictureRect)(uint32_t pageFlags, const Rect& client, int32_t width, int32_t height);
};

// The banner and the side panel share PaintArea and differ only in these tables.
const AreaLook kBannerLook{page_flag::kBannerLine, page_flag::kBannerPictureFramed, page::kBannerPicture, page::kBannerColour,
                           BannerLineRect, BannerPictureRect};
const AreaLook kSidePanelLook{page_flag::kSideLine, page_flag::kSidePictureFramed, page::kSidePanelPicture,
                              page::kSidePanelColour, SidePanelLineRect, SidePanelPictureRect};

// The area's picture and its etched line, as the current page record lays them out.
void PaintArea(WindowHandle window, const AreaLook& look) {
  PaintInfo paint;
  DeviceContext dc = BeginPainting(window, &paint);
  const uint8_t* record = CurrentPageRecord();
  // Without a record nothing is drawn, but painting still ends, so the update region is cleared.
  if (dc && record) {
    uint32_t flags = PageU32(record, page::kFlags);
    Rect client;
    ClientRect(window, &client);
    Rect line = look.lineRect(client);
    const Rect* lineRect = (flags & look.lineFlag) ? &line : nullptr;
    uint32_t colour = PageU32(record, look.colourField);
    PackedBitmap picture;
    // When the picture number is 0 or is not in the table, only the line is drawn, and only if its
    // flag is set.
    if (TablePicture(PageU32(record, look.pictureField), &picture)) {
      Rect at = look.pictureRect(flags, client, picture.width, picture.rows);
      DrawPictureAndLines(dc, &picture, &at, lineRect, colour, (flags & look.framedFlag) != 0);
    } else if (lineRect) {
      DrawPictureAndLines(dc, nullptr, nullptr, lineRect, colour, false);
    }
  }
  if (dc) EndPainting(window, &paint);
}

// Which of Back, Next and Cancel the current page allows, for a command with that id.
bool ButtonAllowed(int id) {
  uint32_t mask = g_wizard.buttonMask;
  if (id == kIdNext) return (mask & kButtonNext) != 0;
  if (id == kIdBack) return (mask & kButtonBack) != 0;
  // Cancel passes with either cancel bit set. Any other id, such as a page control's own command,
  // always passes.
  if (id == ::kIdCancel) return (mask & (kButtonCancel | kButtonCancelAtOnce)) != 0;
  return true;
}

void ButtonBarCommand(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  int id = static_cast<int>(LowWord(wParam));
  // A command for a button the page does not allow (Enter on a page whose Next is disabled,
  // the close box while cancelling is not offered) is not passed on.
  if (!ButtonAllowed(id)) return;
  // The page area sees the command first. A nonzero answer, such as the one VetoCommand gives,
  // stops it here.
  if (g_wizard.pageArea && SendMessageTo(g_wizard.pageArea, message, wParam, lParam) != 0) return;
  if (id == kIdNext || id == kIdBack) {
    // The button's own id is the page result.
    g_run.pageResult = id;
  } else if (id == ::kIdCancel) {
    // While a page is being previewed (kButtonCancelAtOnce), Cancel ends it without asking.
    if (g_wizard.buttonMask & kButtonCancelAtOnce) {
      g_run.pageResult = kPageResultCancel;
    } else if (!g_install.noCancel && AskAndNotify(g_install.installing ? 13 : 14, 15)) {
      g_run.pageResult = kPageResultCancel;
      g_run.cancelled = true;
    }
  }
}

}  // namespace

const uint8_t* CurrentPageRecord() {
  // A stored page record comes first. Otherwise the current page type picks one of the header's
  // records, and a type out of range gives null.
  if (g_wizard.pageRecord) return g_wizard.pageRecord;
  if (g_wizard.currentPage >= 0 && g_wizard.currentPage < kPageTypeCount)
    return g_package.header.pageRecords[g_wizard.currentPage];
  return nullptr;
}

WizardSize CurrentWizardSize() {
  // Each size reads as 0 when the header is too short to hold it.
  return WizardSize{static_cast<int32_t>(HeaderU32(header::kWizardWidth)),
                    static_cast<int32_t>(HeaderU32(header::kWizardHeight)),
                    static_cast<int32_t>(HeaderU32(header::kButtonBarHeight))};
}

intptr_t VetoCommand(WindowHandle window) {
  // The dialog's answer is set to 1 as well as the return value.
  SetWindowLongValue(window, kDwlMsgResult, 1);
  return 1;
}

intptr_t VZ_WINAPI FrameDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog: {
      g_wizard.frame = window;
      PositionFrame(window);
      const Block& h = g_package.header.block;
      // The font is made only when the whole font structure lies inside the header. Otherwise
      // dialogFont keeps its earlier value.
      if (h.data && RangeWithin(h.size, header::kDialogFont, logfont::kSize))
        g_wizard.dialogFont = NewFont(h.data + header::kDialogFont);
      InstanceHandle instance = g_startup.instance;
      // All three areas come from the same template. Each area's procedure stores its own window
      // in g_wizard during WM_INITDIALOG.
      CreateDialogFromTemplate(instance, kTemplateArea, window, BannerDialogProc, 0);
      CreateDialogFromTemplate(instance, kTemplateArea, window, SidePanelDialogProc, 0);
      CreateDialogFromTemplate(instance, kTemplateArea, window, ButtonBarDialogProc, 0);
      // Asks the frame to draw its caption as active.
      PostWindowMessage(window, kWmNcActivate, 1, 0);
      return 1;
    }
    case kWmCommand:
      // Posted, not sent, so the button bar handles the command after the frame's procedure has
      // returned.
      if (g_wizard.buttonBar) PostWindowMessage(g_wizard.buttonBar, message, wParam, lParam);
      break;
    case kWmSysCommand: {
      // The low four bits of a system command are masked off before it is compared.
      uintptr_t command = wParam & 0xFFF0;
      if (command == kScMinimize && g_wizard.mainWindow) {
        // The main window takes the frame with it.
        ShowWindowAs(g_wizard.mainWindow, kSwMinimize);
        SetWindowLongValue(window, kDwlMsgResult, 0);
        return 1;
      }
      if (command == kScClose) {
        if (g_wizard.buttonBar) {
          // The close box becomes a Cancel command, so ButtonAllowed and the user question apply
          // to it as they do to the button.
          PostWindowMessage(g_wizard.buttonBar, kWmCommand, ::kIdCancel, 0);
          SetWindowLongValue(window, kDwlMsgResult, 0);
          return 1;
        }
        // Without a button bar there is no one to ask, so the page is cancelled directly and the
        // message still goes on to default handling.
        g_run.pageResult = kPageResultCancel;
      }
      break;
    }
    case kWmNcDestroy:
      if (g_wizard.dialogFont) DeleteGdiObject(g_wizard.dialogFont);
      g_wizard.dialogFont = nullptr;
      // The global is cleared only while it still names this window.
      if (g_wizard.frame == window) g_wizard.frame = nullptr;
      break;
    default:
      break;
  }
  return HandleRichTextNotify(window, message, wParam, lParam);
}

intptr_t VZ_WINAPI BannerDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      g_wizard.banner = window;
      ShowWindowAs(window, kSwHide);
      return 1;
    case kWmPaint:
      PaintArea(window, kBannerLook);
      return 1;
    case kWmNcDestroy:
      DeleteBrush(&g_wizard.bannerBrush);
      if (g_wizard.banner == window) g_wizard.banner = nullptr;
      break;
    default:
      if (IsColourMessage(message)) {
        const uint8_t* record = CurrentPageRecord();
        // Without a record or a brush, the answer is 0 and the system colours are used.
        if (!record || !g_wizard.bannerBrush) return 0;
        return AnswerColours(wParam, PageU32(record, page::kBannerTextColour), PageU32(record, page::kBannerColour),
                             g_wizard.bannerBrush);
      }
      break;
  }
  return HandleRichTextNotify(window, message, wParam, lParam);
}

intptr_t VZ_WINAPI SidePanelDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kWmInitDialog:
      g_wizard.sidePanel = window;
      ShowWindowAs(window, kSwHide);
      return 1;
    case kWmPaint:
      PaintArea(window, kSidePanelLook);
      return 1;
    case kWmNcDestroy:
      DeleteBrush(&g_wizard.sidePanelBrush);
      if (g_wizard.sidePanel == window) g_wizard.sidePanel = nullptr;
      break;
    default:
      if (IsColourMessage(message)) {
        const uint8_t* record = CurrentPageRecord();
        if (!record || !g_wizard.sidePanelBrush) return 0;
        // The side panel keeps the system text colour and sets only its background.
        return AnswerColours(wParam, kDefaultColour, PageU32(record, page::kSidePanelColour), g_wizard.sidePanelBrush);
      }
      break;
  }
  return HandleRichTextNotify(window, message, wParam, lParam);
}

intptr_t VZ_WINAPI ButtonBarDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Read again for every message, so painting and colour answers follow the header's current
  // value.
  const uint32_t colour = HeaderU32(header::kButtonBarColour);
  switch (message) {
    case kWmInitDialog: {
      g_wizard.buttonBar = window;
      // With the system colour no brush is made, and colour messages are then answered with 0.
      if (colour != kDefaultColour) g_wizard.buttonBarBrush = NewSolidBrush(colour);
      const Block& h = g_package.header.block;
      uint32_t count = HeaderU32(header::kButtonBarControlCount);
      // The controls' offset counts from the start of the header. A count of 0 creates nothing.
      if (h.data && count) CreateControls(window, count, h.data + HeaderU32(header::kButtonBarControls), colour, kDefaultColour);
      g_wizard.nextButton = DialogItem(window, kIdNext);
      g_wizard.cancelButton = DialogItem(window, ::kIdCancel);
      // The captions are entries 0, 1 and 2 of string group 8, for Back, Next and Cancel.
      SetMarkupText(DialogItem(window, kIdBack), GetString(8, 0));
      SetMarkupText(g_wizard.nextButton, GetString(8, 1));
      SetMarkupText(g_wizard.cancelButton, GetString(8, 2));
      Rect r = ButtonBarRect(CurrentWizardSize());
      // Unlike the banner and side panel, which hide themselves, the button bar is shown as soon
      // as it is placed.
      SetWindowPosition(window, nullptr, r.left, r.top, RectWidth(r), RectHeight(r), kSwpNoZOrder | kSwpShowWindow);
      return 1;
    }
    case kWmPaint: {
      PaintInfo paint;
      DeviceContext dc = BeginPainting(window, &paint);
      // The etched line is drawn only when the frame flags ask for it.
      if (dc && (HeaderU32(header::kFrameFlags) & frame_flag::kButtonBarLine)) {
        Rect client;
        ClientRect(window, &client);
        Rect line = ButtonBarLineRect(client);
        DrawPictureAndLines(dc, nullptr, nullptr, &line, colour, false);
      }
      if (dc) EndPainting(window, &paint);
      return 1;
    }
    case kWmCommand:
      ButtonBarCommand(message, wParam, lParam);
      // Returns 1 whether or not ButtonBarCommand acted, so the command never reaches
      // HandleRichTextNotify.
      return 1;
    case kWmNcDestroy:
      DeleteBrush(&g_wizard.buttonBarBrush);
      if (g_wizard.buttonBar == window) {
        g_wizard.buttonBar = nullptr;
        // The cached buttons are cleared along with the bar, because they are its children.
        g_wizard.nextButton = nullptr;
        g_wizard.cancelButton = nullptr;
      }
      break;
    default:
      if (IsColourMessage(message)) {
        if (colour == kDefaultColour || !g_wizard.buttonBarBrush) return 0;
        return AnswerColours(wParam, kDefaultColour, colour, g_wizard.buttonBarBrush);
      }
      break;
  }
  return HandleRichTextNotify(window, message, wParam, lParam);
}

intptr_t VZ_WINAPI PageAreaDialogProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // The colours are read from the current record on every message. Without a record all three are
  // the system's.
  const uint8_t* record = CurrentPageRecord();
  const uint32_t background = record ? PageU32(record, page::kBackground) : kDefaultColour;
  const uint32_t text = record ? PageU32(record, page::kTextColour) : kDefaultColour;
  const uint32_t edit = record ? PageU32(record, page::kEditBackground) : kDefaultColour;
  switch (message) {
    case kWmInitDialog: {
      // Brushes left from an earlier page area are deleted before new ones are made.
      DeleteBrush(&g_wizard.pageBrush);
      DeleteBrush(&g_wizard.editBrush);
      // A brush is asked for even for the default colour, in the system's button-face or window
      // colour, so the colour answers below always have one to pass back.
      g_wizard.pageBrush = BrushOf(background, kColorBtnFace);
      g_wizard.editBrush = BrushOf(edit, kColorWindow);
      g_wizard.pageArea = window;
      // The control count is a 16-bit field, and the controls' offset counts from the start of the
      // record.
      if (record) CreateControls(window, ReadU16(record + page::kPageControlCount), record + PageU32(record, page::kPageControls),
                                 background, edit);
      // Placed from the record's side-panel width and banner height. A null record gives the full
      // width above the button bar.
      Place(window, PageAreaRect(CurrentWizardSize(), PageSizeOf(record)));
      return 1;
    }
    case kWmCtlColorEdit:
      // Edit boxes get the page's text colour on the edit background, not the page background.
      return AnswerColours(wParam, text, edit, g_wizard.editBrush);
    case kWmNcDestroy:
      // A newer page area has already replaced this one and owns the brushes, so they are freed
      // only while this window is still the current one.
      if (g_wizard.pageArea == window) {
        DeleteBrush(&g_wizard.pageBrush);
        DeleteBrush(&g_wizard.editBrush);
        g_wizard.pageArea = nullptr;
      }
      break;
    default:
      // Every other control gets the page's text colour on the page background.
      if (IsColourMessage(message)) return AnswerColours(wParam, text, background, g_wizard.pageBrush);
      break;
  }
  return HandleRichTextNotify(window, message, wParam, lParam);
}
