/*
 * Puts a marked-up text into a window. SetMarkupText parses the tags out and sets the plain text.
 * For a rich-text control, ApplyFormats then colours and formats ranges by selecting each range
 * and sending a character-format message for the selection. The formatting runs with
 * selection-change notices masked off and ends by removing the selection. The links taken from the
 * parse go to the link table and decide whether the control takes input, and after a successful
 * parse the parse is freed at the end.
 */
#include "wizard/markup_text.h"

#include <string.h>

#include "common/bytes.h"
#include "package/format.h"
#include "wizard/frame.h"
#include "wizard/layout.h"
#include "wizard/link_table.h"
#include "wizard/markup.h"
#include "wizard/wizard_state.h"

namespace {

using namespace plat;

// CHARFORMATA, 60 bytes.
struct CharFormat {
  // Set to sizeof the struct before each send, as the CHARFORMATA layout requires.
  uint32_t size;
  uint32_t mask;
  uint32_t effects;
  int32_t height;
  int32_t offset;
  uint32_t colour;
  uint8_t charSet;
  uint8_t pitchAndFamily;
  char faceName[32];
  uint8_t padding[2];
};
static_assert(sizeof(CharFormat) == 60, "CHARFORMATA is 60 bytes");
constexpr uintptr_t kScfSelection = 1;

// Formats start to end by selecting that range first, because the format message with the
// selection flag applies to the current selection only; the range stays selected afterwards.
void FormatRange(WindowHandle control, int32_t start, int32_t end, const CharFormat& format) {
  CharRange range{start, end};
  SendMessageTo(control, kEmExSetSel, 0, reinterpret_cast<intptr_t>(&range));
  SendMessageTo(control, kEmSetCharFormat, kScfSelection, reinterpret_cast<intptr_t>(&format));
}

// The default text colour of a rich text in the page area or the banner; the system's
// otherwise.
uint32_t DefaultTextColour(WindowHandle control) {
  WindowHandle parent = ParentOf(control);
  const uint8_t* record = CurrentPageRecord();
  // Without a parent or a current page record there is nothing to look the colour up in.
  if (!parent || !record) return kDefaultColour;
  if (parent == g_wizard.pageArea) return ReadU32(record + page::kTextColour);
  if (parent == g_wizard.banner) return ReadU32(record + page::kBannerTextColour);
  return kDefaultColour;
}

void ApplyFormats(WindowHandle control, const MarkupText& parsed) {
  const uint32_t colour = DefaultTextColour(control);
  // With no spans and the system's colour there is nothing to format, and the text keeps the
  // control's own format.
  if (parsed.span_count == 0 && colour == kDefaultColour) return;
  // Selecting ranges to format them is no selection change anybody should hear of.
  const uint32_t mask = static_cast<uint32_t>(SendMessageTo(control, kEmGetEventMask, 0, 0));
  const bool quiet = (mask & kEnmSelChange) != 0;
  // Only a mask that had the bit is rewritten, and the saved mask goes back once all ranges are
  // formatted.
  if (quiet) SendMessageTo(control, kEmSetEventMask, 0, static_cast<intptr_t>(mask & ~kEnmSelChange));
  if (colour != kDefaultColour) {
    CharFormat format;
    memset(&format, 0, sizeof format);
    format.size = sizeof format;
    format.mask = kCfmColor;
    format.colour = colour;
    // 0 to 0x7FFFFFFF covers the whole text, so it is coloured first and the spans formatted below
    // override it inside their ranges.
    FormatRange(control, 0, 0x7FFFFFFF, format);
  }
  // Spans are applied in order, so where two overlap the later one's attributes win.
  for (uint32_t i = 0; i < parsed.span_count; ++i) {
    MarkupCharFormat wanted;
    GetSpanFormat(parsed.spans[i], &wanted);
    CharFormat format;
    memset(&format, 0, sizeof format);
    format.size = sizeof format;
    // Only the attributes named in the mask change; the other fields are zero and are not applied.
    format.mask = wanted.mask;
    format.effects = wanted.effects;
    format.colour = wanted.colour;
    format.height = wanted.height;
    FormatRange(control, static_cast<int32_t>(parsed.spans[i].start), static_cast<int32_t>(parsed.spans[i].end), format);
  }
  if (quiet) SendMessageTo(control, kEmSetEventMask, 0, static_cast<intptr_t>(mask));
  // A selection start of -1 removes the selection left by the last FormatRange.
  SendMessageTo(control, kEmSetSel, static_cast<uintptr_t>(-1), 0);
}

}  // namespace

void SetMarkupText(WindowHandle control, const char* text) {
  if (!control) return;
  // A null text counts as empty, so parsing and SetText always get a string.
  if (!text) text = "";
  MarkupText parsed;
  if (ParseMarkup(text, &parsed) != kMarkupOk) {
    // Without room to take the tags out the text is shown as it is.
    SetText(control, text);
    return;
  }
  SetText(control, parsed.text);
  char className[20];
  ClassNameOf(control, className, sizeof className);
  // Only rich-text controls get formats and links; any other control keeps just the plain text.
  if (IsRichTextClass(className)) {
    ApplyFormats(control, parsed);
    uint32_t size = 0;
    uint8_t* links = TakeLinkList(&parsed, &size);
    // A link list means the text had links: they go to the link table and the control is enabled
    // to take input.
    if (links) {
      RegisterLinks(control, links, size);
      EnableInput(control, true);
    } else {
      // The text's links replace the old text's: none are left.
      RegisterLinks(control, nullptr, 0);
      // Without links the control is disabled only when its style needs no interaction; it is
      // never enabled on this path.
      if (TextNeedsNoInteraction(static_cast<uint32_t>(WindowLong(control, kGwlStyle)))) EnableInput(control, false);
    }
  }
  FreeMarkup(&parsed);
}
