// The text markup of the wizard's texts.
//
// A package text may carry a few tags: <b>, <i>, <u>, <s>, <link=TARGET>, <fontsize=N>, and the
// colours <black>, <white>, <red>, <green>, <blue>, each closed by its own close tag (</b> ...
// </link>, </font>, </black> ...). Tags are recognised without regard to case. ParseMarkup
// removes them and describes what they asked for: the tag-free text, the formatted spans in the
// order they were finished, and the control's link list. Unrecognised tags, close tags without
// their open tag and stray "<" characters stay in the text; tags still open at the end of the
// text extend to its end. No text is ever rejected.
#pragma once
#include <stdint.h>

// The tags, in the order they are tried at each "<" and closed at the end of a text.
enum MarkupTag {
  kTagBold = 0,
  kTagItalic = 1,
  kTagUnderline = 2,
  kTagStrikeOut = 3,
  kTagLink = 4,
  kTagFontSize = 5,
  kTagBlack = 6,
  kTagWhite = 7,
  kTagRed = 8,
  kTagGreen = 9,
  kTagBlue = 10,
};
constexpr int kMarkupTagCount = 11;

// A formatted range of the tag-free text: [start, end) in characters (one byte is one character).
// font_size is the value of the last <fontsize=...> read before the span ended, in points.
struct MarkupSpan {
  int32_t tag;
  uint32_t start;
  uint32_t end;
  uint32_t font_size;
};

// The largest font size a text can ask for: its height in twips (size x 20) always fits a
// signed 32-bit number. Larger values are held at this one.
constexpr uint32_t kMaxMarkupFontSize = 0x7FFFFFFF / 20;

// What ParseMarkup produces. Every block is the parse's own until FreeMarkup, except a link
// list taken with TakeLinkList.
//
// The link list is the form the link table keeps: records of an i32 start position (the start
// of the link's span) followed by the NUL-terminated target, padded with zero bytes to a
// multiple of 4; a start position of -1 ends the list. A link with an empty target has no
// record. link_list is null when the text has no record; link_list_size counts every byte,
// the terminator included.
struct MarkupText {
  char* text;
  uint32_t length;
  MarkupSpan* spans;
  uint32_t span_count;
  uint8_t* link_list;
  uint32_t link_list_size;
};

enum MarkupResult {
  kMarkupOk = 0,
  kMarkupNoMemory = 1,  // a buffer could not be allocated; nothing is left allocated
  kMarkupTooLong = 2,   // the text is longer than kMaxMarkupLength
};
constexpr uint32_t kMaxMarkupLength = 0x0FFFFFFF;

// Parses a NUL-terminated marked-up text (null counts as the empty text). On success out holds
// the results; on failure out is empty.
int ParseMarkup(const char* markup, MarkupText* out);
// Frees what ParseMarkup allocated and empties out.
void FreeMarkup(MarkupText* parsed);
// Hands the link list over to the caller (for RegisterLinks), leaving the parse without it.
uint8_t* TakeLinkList(MarkupText* parsed, uint32_t* size);

// Character format bits (CHARFORMAT's dwMask and dwEffects, Windows' values).
constexpr uint32_t kCfmBold = 0x00000001;
constexpr uint32_t kCfmItalic = 0x00000002;
constexpr uint32_t kCfmUnderline = 0x00000004;
constexpr uint32_t kCfmStrikeOut = 0x00000008;
constexpr uint32_t kCfmLink = 0x00000020;
constexpr uint32_t kCfmColor = 0x40000000;
constexpr uint32_t kCfmSize = 0x80000000;
constexpr uint32_t kCfeLink = 0x00000020;

// The character format a span asks for: which fields are set (mask), the effect bits, the text
// colour (a COLORREF) when the mask has kCfmColor, and the height in twips when it has kCfmSize.
struct MarkupCharFormat {
  uint32_t mask;
  uint32_t effects;
  uint32_t colour;
  int32_t height;
};
void GetSpanFormat(const MarkupSpan& span, MarkupCharFormat* format);

// True for the class names of the rich-text controls that take the formats ("RichEdit20A",
// "RICHEDIT"), compared without regard to case.
bool IsRichTextClass(const char* class_name);

// Window styles that decide whether a text without links needs the keyboard and mouse.
constexpr uint32_t kStyleReadOnly = 0x00000800;      // ES_READONLY
constexpr uint32_t kStyleAutoVScroll = 0x00000040;   // ES_AUTOVSCROLL
constexpr uint32_t kStyleAutoHScroll = 0x00000080;   // ES_AUTOHSCROLL
constexpr uint32_t kStyleVScroll = 0x00200000;       // WS_VSCROLL
constexpr uint32_t kStyleHScroll = 0x00100000;       // WS_HSCROLL

// A read-only rich text without scrolling and without links needs no interaction: it is
// disabled (and still drawn as if enabled).
bool TextNeedsNoInteraction(uint32_t style);
