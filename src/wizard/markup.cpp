#include "wizard/markup.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"

namespace {

struct TagForm {
  const char* open;   // the whole open tag, or its prefix for the tags that carry a value
  const char* close;
  bool has_value;     // <link=...> and <fontsize=...>: the characters up to the next ">"
  uint32_t mask;
  uint32_t colour;
};

const TagForm kTags[kMarkupTagCount] = {
    {"<b>", "</b>", false, kCfmBold, 0},
    {"<i>", "</i>", false, kCfmItalic, 0},
    {"<u>", "</u>", false, kCfmUnderline, 0},
    {"<s>", "</s>", false, kCfmStrikeOut, 0},
    {"<link=", "</link>", true, kCfmLink, 0},
    {"<fontsize=", "</font>", true, kCfmSize, 0},
    {"<black>", "</black>", false, kCfmColor, 0x000000},
    {"<white>", "</white>", false, kCfmColor, 0xFFFFFF},
    {"<red>", "</red>", false, kCfmColor, 0x0000FF},
    {"<green>", "</green>", false, kCfmColor, 0x00FF00},
    {"<blue>", "</blue>", false, kCfmColor, 0xFF0000},
};

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// The length of prefix when text starts with it (without regard to case), else 0. Stops at the
// text's NUL, so it never reads past the end.
uint32_t MatchPrefix(const char* text, const char* prefix) {
  uint32_t i = 0;
  for (; prefix[i]; ++i) {
    if (LowerAscii(text[i]) != prefix[i]) return 0;
  }
  return i;
}

// Every close tag is at least 4 characters long, so a text of n characters finishes at most
// n / 4 spans at close tags, plus one for each tag still open at its end.
uint32_t SpanCapacity(uint32_t length) { return length / 4 + kMarkupTagCount; }

// A link record of a target of n characters: the start position, the target, its NUL and the
// zero bytes up to a multiple of 4.
uint32_t LinkRecordSize(uint32_t target_length) { return 4 + (target_length & ~3u) + 4; }

}  // namespace

int ParseMarkup(const char* markup, MarkupText* out) {
  memset(out, 0, sizeof *out);
  if (!markup) markup = "";
  // Positions are signed 32-bit numbers in link records, and the span block (four times the
  // text's size) must not overflow a 32-bit size.
  size_t full_length = strlen(markup);
  if (full_length > kMaxMarkupLength) return kMarkupTooLong;
  const uint32_t n = static_cast<uint32_t>(full_length);

  // The tag-free text is never longer than the marked-up one. A link record takes fewer bytes
  // than the "<link=TARGET>" and "</link>" that made it, so the list fits in n bytes plus its
  // terminator.
  const uint32_t span_capacity = SpanCapacity(n);
  const uint32_t link_capacity = n + 8;
  char* text = static_cast<char*>(AllocRetry(n + 1));
  MarkupSpan* spans = static_cast<MarkupSpan*>(AllocRetry(span_capacity * sizeof(MarkupSpan)));
  uint8_t* links = static_cast<uint8_t*>(AllocRetry(link_capacity));
  if (!text || !spans || !links) {
    FreeBlock(text);
    FreeBlock(spans);
    FreeBlock(links);
    return kMarkupNoMemory;
  }

  bool open[kMarkupTagCount] = {};
  uint32_t open_at[kMarkupTagCount] = {};
  uint32_t font_size = 0;
  const char* target = markup;
  uint32_t target_length = 0;
  uint32_t length = 0;
  uint32_t span_count = 0;
  uint32_t links_used = 0;

  auto add_span = [&](int tag) {
    if (span_count >= span_capacity) return;  // cannot happen (see SpanCapacity)
    spans[span_count++] = MarkupSpan{tag, open_at[tag], length, font_size};
  };

  uint32_t i = 0;
  while (i < n) {
    if (markup[i] != '<') {
      text[length++] = markup[i++];
      continue;
    }
    bool matched = false;
    for (int tag = 0; tag < kMarkupTagCount && !matched; ++tag) {
      const TagForm& form = kTags[tag];
      if (uint32_t used = MatchPrefix(markup + i, form.open)) {
        // A tag opened twice keeps its first position.
        if (!open[tag]) {
          open[tag] = true;
          open_at[tag] = length;
        }
        i += used;
        if (form.has_value) {
          uint32_t value_start = i;
          while (i < n && markup[i] != '>') ++i;
          if (tag == kTagLink) {
            target = markup + value_start;
            target_length = i - value_start;
          } else {
            font_size = 0;
            for (uint32_t k = value_start; k < i; ++k) {
              char c = markup[k];
              if (c < '0' || c > '9') continue;
              uint32_t digit = static_cast<uint32_t>(c - '0');
              font_size = font_size > (kMaxMarkupFontSize - digit) / 10 ? kMaxMarkupFontSize : font_size * 10 + digit;
            }
          }
          if (i < n) ++i;  // the ">"; without one the tag took the rest of the text
        }
        matched = true;
      } else if (open[tag] && (used = MatchPrefix(markup + i, form.close)) != 0) {
        add_span(tag);
        if (tag == kTagLink && target_length > 0) {
          uint32_t record = LinkRecordSize(target_length);
          if (links_used + record + 4 <= link_capacity) {  // always true (see above)
            WriteU32(links + links_used, open_at[tag]);
            memcpy(links + links_used + 4, target, target_length);
            // The zero bytes after the target come from AllocRetry's zero-filled block.
            links_used += record;
          }
        }
        open[tag] = false;
        i += used;
        matched = true;
      }
    }
    if (!matched) text[length++] = markup[i++];  // the "<" itself; what follows is read as text
  }
  // Tags still open extend to the end of the text, in table order; an unclosed link has no record.
  for (int tag = 0; tag < kMarkupTagCount; ++tag) {
    if (open[tag]) add_span(tag);
  }
  text[length] = 0;

  out->text = text;
  out->length = length;
  out->spans = spans;
  out->span_count = span_count;
  if (links_used == 0) {
    FreeBlock(links);
  } else {
    WriteU32(links + links_used, 0xFFFFFFFFu);
    out->link_list = links;
    out->link_list_size = links_used + 4;
  }
  return kMarkupOk;
}

void FreeMarkup(MarkupText* parsed) {
  FreeBlock(parsed->text);
  FreeBlock(parsed->spans);
  FreeBlock(parsed->link_list);
  memset(parsed, 0, sizeof *parsed);
}

uint8_t* TakeLinkList(MarkupText* parsed, uint32_t* size) {
  uint8_t* list = parsed->link_list;
  if (size) *size = parsed->link_list_size;
  parsed->link_list = nullptr;
  parsed->link_list_size = 0;
  return list;
}

void GetSpanFormat(const MarkupSpan& span, MarkupCharFormat* format) {
  memset(format, 0, sizeof *format);
  if (span.tag < 0 || span.tag >= kMarkupTagCount) return;
  const TagForm& form = kTags[span.tag];
  format->mask = form.mask;
  if (form.mask == kCfmColor) {
    format->colour = form.colour;
  } else if (form.mask == kCfmSize) {
    uint32_t size = span.font_size > kMaxMarkupFontSize ? kMaxMarkupFontSize : span.font_size;
    format->height = static_cast<int32_t>(size * 20);
  } else {
    format->effects = form.mask;  // the effect switched on (kCfeLink for links)
  }
}

bool IsRichTextClass(const char* class_name) {
  if (!class_name) return false;
  const char* names[] = {"richedit20a", "richedit"};
  for (const char* name : names) {
    uint32_t used = MatchPrefix(class_name, name);
    if (used && class_name[used] == 0) return true;
  }
  return false;
}

bool TextNeedsNoInteraction(uint32_t style) {
  const uint32_t scrolling = kStyleVScroll | kStyleHScroll | kStyleAutoVScroll | kStyleAutoHScroll;
  return (style & kStyleReadOnly) != 0 && (style & scrolling) == 0;
}
