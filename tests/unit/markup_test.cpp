#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "wizard/link_table.h"
#include "wizard/markup.h"

namespace {

const char* const kTagNames[kMarkupTagCount] = {"b", "i", "u", "s", "link", "font", "black", "white", "red", "green", "blue"};

// "tag:start-end" for every span in the order they were added, the font size after "@" for
// font spans.
std::string DescribeSpans(const MarkupText& parsed) {
  std::string s;
  for (uint32_t i = 0; i < parsed.span_count; ++i) {
    const MarkupSpan& span = parsed.spans[i];
    if (!s.empty()) s += ' ';
    s += (span.tag >= 0 && span.tag < kMarkupTagCount) ? kTagNames[span.tag] : "?";
    s += ':' + std::to_string(span.start) + '-' + std::to_string(span.end);
    if (span.tag == kTagFontSize) s += '@' + std::to_string(span.font_size);
  }
  return s;
}

// "start:target" for every record of the link list, read by the list's own layout.
std::string DescribeLinks(const MarkupText& parsed) {
  if (!parsed.link_list) return "";
  std::string s;
  uint32_t at = 0;
  for (;;) {
    if (at + 4 > parsed.link_list_size) return s + " <no terminator>";
    int32_t start;
    memcpy(&start, parsed.link_list + at, 4);
    if (start == -1) break;
    const char* target = reinterpret_cast<const char*>(parsed.link_list + at + 4);
    if (!s.empty()) s += ' ';
    s += std::to_string(start) + ':' + target;
    at += 4 + (strlen(target) & ~size_t{3}) + 4;
  }
  if (at + 4 != parsed.link_list_size) s += " <size " + std::to_string(parsed.link_list_size) + ">";
  return s;
}

struct MarkupCase {
  const char* markup;
  const char* text;
  const char* spans;
  const char* links;
};

TEST(Markup, TextsSpansAndLinks) {
  const MarkupCase cases[] = {
      {"", "", "", ""},
      {"plain text", "plain text", "", ""},
      // A word in spaces, bold and 12 point; the full stop after the close tags is plain.
      {"<b><fontsize=12> word </font></b>.", " word .", "font:0-6@12 b:0-6", ""},
      // The inner span ends first and is added first, so the outer colour is applied over it.
      {"<red>a<blue>b</blue>c</red>", "abc", "blue:1-2 red:0-3", ""},
      {"<b>x<i>y</b>z</i>", "xyz", "b:0-2 i:1-3", ""},
      // Unclosed tags extend to the end, finished in table order whatever order they opened in.
      {"<blue>bold <i>both<b>", "bold both", "b:9-9 i:5-9 blue:0-9", ""},
      {"<b>", "", "b:0-0", ""},
      // Close tags without their open tag, unknown tags and stray "<" stay in the text.
      {"a </b> b", "a </b> b", "", ""},
      {"<i>a</b>", "a</b>", "i:0-5", ""},
      {"x<c>y", "x<c>y", "", ""},
      {"<bold>", "<bold>", "", ""},
      {"a<", "a<", "", ""},
      {"<", "<", "", ""},
      {"<<b>x</b>", "<x", "b:1-2", ""},
      {"1 < 2 </link", "1 < 2 </link", "", ""},
      {"<b>a</b></b>", "a</b>", "b:0-1", ""},
      // Tags in any case.
      {"<B>x</B><LINK=Target.TXT>y</LINK><FontSize=9>z</FONT><RED>r</Red>", "xyzr", "b:0-1 link:1-2 font:2-3@9 red:3-4",
       "1:Target.TXT"},
      {"<S>s</s><U>u</u><I>i</i><WHITE>w</white><Black>k</BLACK><gReEn>g</GREEN>", "suiwkg",
       "s:0-1 u:1-2 i:2-3 white:3-4 black:4-5 green:5-6", ""},
      // A tag opened twice keeps its first position.
      {"<b>a<b>b</b>c", "abc", "b:0-2", ""},
      {"<b>a</b><b>b</b>", "ab", "b:0-1 b:1-2", ""},
      // Links: with a target, without one, unclosed, a target given twice.
      {"see <link=#InstallDir#\\readme.txt>readme</link>.", "see readme.", "link:4-10", "4:#InstallDir#\\readme.txt"},
      {"<link=>www.example.com</link>", "www.example.com", "link:0-15", ""},
      {"<link=a.txt>open", "open", "link:0-4", ""},
      {"<link=a>x<link=b>y</link>", "xy", "link:0-2", "0:b"},
      {"<link=a>x</link> and <link=>y</link>", "x and y", "link:0-1 link:6-7", "0:a"},
      {"<link=a>b>c</link>", "b>c", "link:0-3", "0:a"},
      {"<link=one>1</link> <link=two>2</link>", "1 2", "link:0-1 link:2-3", "0:one 2:two"},
      // "<link=" or "<fontsize=" without ">" takes the rest of the text.
      {"text<link=abc", "text", "link:4-4", ""},
      {"text<link=", "text", "link:4-4", ""},
      {"x<fontsize=12", "x", "font:1-1@12", ""},
      // The value runs to the next ">", here the close tag's: the link stays open.
      {"<b>x</b><link=y</link>z", "xz", "b:0-1 link:1-2", ""},
      // Font sizes: only the digits count; the last size read is the one a span ends with.
      {"<fontsize=1x2>a</font>", "a", "font:0-1@12", ""},
      {"<fontsize= 1 0 pt>a</font>", "a", "font:0-1@10", ""},
      {"<fontsize=big>a</font>", "a", "font:0-1@0", ""},
      {"<fontsize=8>a<fontsize=20>b</font>", "ab", "font:0-2@20", ""},
      {"<fontsize=8>a</font><fontsize=>b</font>", "ab", "font:0-1@8 font:1-2@0", ""},
      {"<fontsize=99999999999999999999>a</font>", "a", "font:0-1@107374182", ""},
      {"<fontsize=107374183>a</font>", "a", "font:0-1@107374182", ""},
      {"<fontsize=107374182>a</font>", "a", "font:0-1@107374182", ""},
      // Line feeds are characters like any other.
      {"a\n<u>b\nc</u>", "a\nb\nc", "u:2-5", ""},
  };
  for (const MarkupCase& c : cases) {
    MarkupText parsed;
    ASSERT_EQ(ParseMarkup(c.markup, &parsed), kMarkupOk) << c.markup;
    EXPECT_STREQ(parsed.text, c.text) << c.markup;
    EXPECT_EQ(parsed.length, strlen(c.text)) << c.markup;
    EXPECT_EQ(DescribeSpans(parsed), c.spans) << c.markup;
    EXPECT_EQ(DescribeLinks(parsed), c.links) << c.markup;
    EXPECT_EQ(parsed.link_list == nullptr, parsed.link_list_size == 0) << c.markup;
    FreeMarkup(&parsed);
    EXPECT_EQ(parsed.text, nullptr);
  }
}

TEST(Markup, NullTextIsEmpty) {
  MarkupText parsed;
  ASSERT_EQ(ParseMarkup(nullptr, &parsed), kMarkupOk);
  EXPECT_STREQ(parsed.text, "");
  EXPECT_EQ(parsed.span_count, 0u);
  EXPECT_EQ(parsed.link_list, nullptr);
  FreeMarkup(&parsed);
}

TEST(Markup, LinkListLayoutByteForByte) {
  MarkupText parsed;
  ASSERT_EQ(ParseMarkup("<link=abc>x</link><link=abcd>y</link>z<link=abcdefg>w</link>", &parsed), kMarkupOk);
  const std::vector<uint8_t> expected = {
      0, 0, 0, 0, 'a', 'b', 'c', 0,                               // start 0, "abc" and its NUL fill 4 bytes
      1, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0,                 // "abcd" needs a fifth byte: 8
      3, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 0,           // "abcdefg" and its NUL: 8
      0xFF, 0xFF, 0xFF, 0xFF,                                     // the end
  };
  ASSERT_NE(parsed.link_list, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(parsed.link_list, parsed.link_list + parsed.link_list_size), expected);
  uint32_t size = 0;
  uint8_t* list = TakeLinkList(&parsed, &size);
  EXPECT_EQ(size, expected.size());
  EXPECT_EQ(parsed.link_list, nullptr);
  EXPECT_EQ(parsed.link_list_size, 0u);
  FreeMarkup(&parsed);  // the taken list is not freed with the parse
  EXPECT_EQ(std::vector<uint8_t>(list, list + size), expected);
  FreeBlock(list);
}

// Texts of many tags: the outputs stay within their blocks (the sanitizer build checks the
// writes) and every span and record is accounted for.
TEST(Markup, DenseTagsFitTheirBuffers) {
  std::string closes, links, fonts;
  for (int i = 0; i < 500; ++i) closes += "<b></b>";
  for (int i = 0; i < 300; ++i) links += "<link=" + std::string(i % 9, 't') + ">" + "</link>";
  fonts = "x";
  for (int i = 0; i < 200; ++i) fonts += "<fontsize=9";  // the first takes the rest of the text
  MarkupText parsed;
  ASSERT_EQ(ParseMarkup(closes.c_str(), &parsed), kMarkupOk);
  EXPECT_EQ(parsed.span_count, 500u);
  EXPECT_EQ(parsed.length, 0u);
  FreeMarkup(&parsed);
  ASSERT_EQ(ParseMarkup(links.c_str(), &parsed), kMarkupOk);
  EXPECT_EQ(parsed.span_count, 300u);
  uint32_t records = 0;
  for (int i = 0; i < 300; ++i) records += (i % 9) ? 1 : 0;
  std::string described = DescribeLinks(parsed);
  EXPECT_EQ(std::count(described.begin(), described.end(), ':'), static_cast<long>(records));
  EXPECT_EQ(described.find('<'), std::string::npos) << described;
  FreeMarkup(&parsed);
  ASSERT_EQ(ParseMarkup(fonts.c_str(), &parsed), kMarkupOk);
  EXPECT_EQ(DescribeSpans(parsed), "font:1-1@107374182");  // 200 nines: held at the largest size
  FreeMarkup(&parsed);
}

TEST(Markup, SpanFormats) {
  struct {
    int tag;
    uint32_t font_size;
    MarkupCharFormat format;
  } cases[] = {
      {kTagBold, 0, {0x1, 0x1, 0, 0}},
      {kTagItalic, 0, {0x2, 0x2, 0, 0}},
      {kTagUnderline, 0, {0x4, 0x4, 0, 0}},
      {kTagStrikeOut, 0, {0x8, 0x8, 0, 0}},
      {kTagLink, 0, {0x20, 0x20, 0, 0}},
      {kTagFontSize, 12, {0x80000000u, 0, 0, 240}},
      {kTagFontSize, kMaxMarkupFontSize, {0x80000000u, 0, 0, 2147483640}},
      {kTagFontSize, 0xFFFFFFFFu, {0x80000000u, 0, 0, 2147483640}},
      {kTagBlack, 12, {0x40000000, 0, 0x000000, 0}},
      {kTagWhite, 0, {0x40000000, 0, 0xFFFFFF, 0}},
      {kTagRed, 0, {0x40000000, 0, 0x0000FF, 0}},
      {kTagGreen, 0, {0x40000000, 0, 0x00FF00, 0}},
      {kTagBlue, 0, {0x40000000, 0, 0xFF0000, 0}},
      {11, 0, {0, 0, 0, 0}},
      {-1, 0, {0, 0, 0, 0}},
  };
  for (auto& c : cases) {
    MarkupCharFormat format;
    GetSpanFormat(MarkupSpan{c.tag, 0, 1, c.font_size}, &format);
    EXPECT_EQ(format.mask, c.format.mask) << c.tag;
    EXPECT_EQ(format.effects, c.format.effects) << c.tag;
    EXPECT_EQ(format.colour, c.format.colour) << c.tag;
    EXPECT_EQ(format.height, c.format.height) << c.tag;
  }
}

TEST(Markup, RichTextClassNames) {
  for (const char* name : {"RichEdit20A", "richedit20a", "RICHEDIT20A", "RICHEDIT", "RichEdit"}) EXPECT_TRUE(IsRichTextClass(name)) << name;
  for (const char* name : {"RichEdit20W", "RichEdit20", "RICHEDIT50W", "RichEdit20AX", "Edit", "Static", ""})
    EXPECT_FALSE(IsRichTextClass(name)) << name;
  EXPECT_FALSE(IsRichTextClass(nullptr));
}

TEST(Markup, TextsThatNeedNoInteraction) {
  EXPECT_TRUE(TextNeedsNoInteraction(kStyleReadOnly));
  EXPECT_TRUE(TextNeedsNoInteraction(kStyleReadOnly | 0x50000004u));  // WS_CHILD | WS_VISIBLE | ES_MULTILINE
  EXPECT_FALSE(TextNeedsNoInteraction(0));
  for (uint32_t scrolling : {kStyleVScroll, kStyleHScroll, kStyleAutoVScroll, kStyleAutoHScroll})
    EXPECT_FALSE(TextNeedsNoInteraction(kStyleReadOnly | scrolling)) << scrolling;
}

// A link list as the parser builds it, taken over for the table.
uint8_t* ListOf(const char* markup, uint32_t* size) {
  MarkupText parsed;
  if (ParseMarkup(markup, &parsed) != kMarkupOk) return nullptr;
  uint8_t* list = TakeLinkList(&parsed, size);
  FreeMarkup(&parsed);
  return list;
}

plat::WindowHandle Window(uintptr_t n) { return reinterpret_cast<plat::WindowHandle>(n); }

class LinkTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearLinkTable(); }
  void TearDown() override { ClearLinkTable(); }
  bool Register(uintptr_t window, const char* markup) {
    uint32_t size = 0;
    uint8_t* list = ListOf(markup, &size);
    return RegisterLinks(Window(window), list, size);
  }
  std::string Find(uintptr_t window, int32_t start) {
    const char* target = FindLinkTarget(Window(window), start);
    return target ? target : "<none>";
  }
};

TEST_F(LinkTableTest, FindsTargetsByControlAndStart) {
  EXPECT_EQ(Find(1, 0), "<none>");  // no table yet
  ASSERT_TRUE(Register(1, "a <link=first.txt>one</link> b <link=x>two</link> <link=abcd>3</link>"));
  ASSERT_TRUE(Register(2, "<link=other>o</link>"));
  EXPECT_EQ(Find(1, 2), "first.txt");
  EXPECT_EQ(Find(1, 8), "x");
  EXPECT_EQ(Find(1, 12), "abcd");
  EXPECT_EQ(Find(1, 0), "<none>");
  EXPECT_EQ(Find(1, 3), "<none>");  // inside a link, not its start
  EXPECT_EQ(Find(1, -1), "<none>");  // the terminator is no record
  EXPECT_EQ(Find(2, 0), "other");
  EXPECT_EQ(Find(3, 0), "<none>");
  EXPECT_EQ(g_link_table.count, 2);
}

TEST_F(LinkTableTest, ReplacesAControlsListAndForgetsIt) {
  ASSERT_TRUE(Register(1, "<link=old>a</link> <link=gone>b</link>"));
  ASSERT_TRUE(Register(1, "<link=new>a</link>"));
  EXPECT_EQ(g_link_table.count, 1);
  EXPECT_EQ(Find(1, 0), "new");
  EXPECT_EQ(Find(1, 2), "<none>");
  // A text without links leaves no old target behind for its control.
  ASSERT_TRUE(Register(1, "no links"));
  EXPECT_EQ(Find(1, 0), "<none>");
  EXPECT_EQ(g_link_table.count, 0);
  EXPECT_TRUE(RegisterLinks(Window(4), nullptr, 0));  // nothing to forget
  EXPECT_FALSE(Register(0, "<link=t>no control</link>"));
  EXPECT_EQ(g_link_table.count, 0);
}

TEST_F(LinkTableTest, RemovingAnEntryKeepsTheOthers) {
  ASSERT_TRUE(Register(1, "<link=one>1</link>"));
  ASSERT_TRUE(Register(2, "<link=two>2</link>"));
  ASSERT_TRUE(Register(3, "<link=three>3</link>"));
  ASSERT_TRUE(RegisterLinks(Window(2), nullptr, 0));
  EXPECT_EQ(Find(1, 0), "one");
  EXPECT_EQ(Find(2, 0), "<none>");
  EXPECT_EQ(Find(3, 0), "three");
}

TEST_F(LinkTableTest, ClearEmptiesTheTable) {
  ASSERT_TRUE(Register(1, "<link=one>1</link>"));
  ASSERT_TRUE(Register(2, "<link=two>2</link>"));
  ClearLinkTable();
  EXPECT_EQ(g_link_table.count, 0);
  EXPECT_EQ(Find(1, 0), "<none>");
  EXPECT_EQ(Find(2, 0), "<none>");
  ASSERT_TRUE(Register(2, "<link=again>2</link>"));  // usable again after clearing
  EXPECT_EQ(Find(2, 0), "again");
}

TEST_F(LinkTableTest, HoldsFiftyControls) {
  for (uintptr_t w = 1; w <= kMaxLinkWindows; ++w) {
    std::string markup = "<link=t" + std::to_string(w) + ">x</link>";
    ASSERT_TRUE(Register(w, markup.c_str())) << w;
  }
  // The 51st control is refused and its list freed; the others keep theirs.
  EXPECT_FALSE(Register(kMaxLinkWindows + 1, "<link=extra>x</link>"));
  EXPECT_EQ(g_link_table.count, kMaxLinkWindows);
  EXPECT_EQ(Find(kMaxLinkWindows + 1, 0), "<none>");
  EXPECT_EQ(Find(1, 0), "t1");
  EXPECT_EQ(Find(kMaxLinkWindows, 0), "t50");
  // A control already in the full table still gets its new list.
  EXPECT_TRUE(Register(7, "<link=seven>x</link>"));
  EXPECT_EQ(Find(7, 0), "seven");
  // Forgetting one makes room for another.
  EXPECT_TRUE(RegisterLinks(Window(3), nullptr, 0));
  EXPECT_TRUE(Register(kMaxLinkWindows + 1, "<link=extra>x</link>"));
  EXPECT_EQ(Find(kMaxLinkWindows + 1, 0), "extra");
}

// Lists that end early answer nothing beyond their size (blocks of exactly that size, so the
// sanitizer build sees any read past them).
TEST_F(LinkTableTest, ListsCutShortAreNotReadPastTheirEnd) {
  const uint8_t whole[] = {0, 0, 0, 0, 'a', 'b', 'c', 0, 5, 0, 0, 0, 'x', 'y', 'z', 0, 0xFF, 0xFF, 0xFF, 0xFF};
  for (uint32_t size = 0; size <= sizeof whole; ++size) {
    uint8_t* list = static_cast<uint8_t*>(AllocRetry(size ? size : 1));
    memcpy(list, whole, size);
    ASSERT_TRUE(RegisterLinks(Window(1), list, size));
    EXPECT_EQ(Find(1, 0), size >= 8 ? "abc" : "<none>") << size;
    EXPECT_EQ(Find(1, 5), size >= 16 ? "xyz" : "<none>") << size;
    EXPECT_EQ(Find(1, 6), "<none>") << size;
  }
}

}  // namespace
