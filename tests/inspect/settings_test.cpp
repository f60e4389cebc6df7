// The setup header and the language block as `vizodiz info` shows them, and the offsets
// inside them that point elsewhere than they may.
#include <gtest/gtest.h>
#include <string.h>

#include "inspect.h"
#include "inspect/inspect_test_util.h"
#include "inspect_reader.h"

using namespace inspect;
using namespace inspect_test;

namespace {

// A 32-byte control record: u16 type and id, then seven u32 values: style, a zero shown as the
// extended style, flags, then left, top, right and bottom. In the sample, a right and bottom of
// 0xFFFF are shown as filling the page, and flags 1 on a rich text control as selectable text.
Bytes Control(uint16_t type, uint16_t id, uint32_t style, uint32_t flags, int32_t l, int32_t t, int32_t r, int32_t b) {
  Bytes c;
  PutU16(c, type);
  PutU16(c, id);
  for (uint32_t v : {style, 0u, flags, static_cast<uint32_t>(l), static_cast<uint32_t>(t), static_cast<uint32_t>(r),
                     static_cast<uint32_t>(b)})
    PutU32(c, v);
  return c;
}

// A page record (56 bytes) with its page controls right behind it.
Bytes PageRecord(uint32_t flags, uint32_t sidePicture, uint32_t bannerPicture, const std::vector<Bytes>& controls) {
  Bytes p;
  // Colours are stored as 0x00BBGGRR: text 0x000000FF is shown as #FF0000 and the side panel's
  // 0x00663300 as #003366, while 0xFFFFFFFF is shown as a system colour or a default. After the
  // eleven u32 values come the u16 control count, a u16 zero, the value 56 and a zero; 44 + 4 + 4
  // + 4 makes the 56 bytes.
  for (uint32_t v : {flags, 0xFFFFFFFFu, 0x000000FFu, 0xFFFFFFFFu, 120u, 0x00663300u, sidePicture, 58u, 0x00FFFFFFu,
                     0xFFFFFFFFu, bannerPicture})
    PutU32(p, v);
  PutU16(p, static_cast<uint16_t>(controls.size()));
  PutU16(p, 0);
  PutU32(p, 56);
  PutU32(p, 0);
  for (const Bytes& c : controls) p += c;
  return p;
}

// Builds a setup header on a 182-byte zeroed fixed part. Append puts bytes after everything so far
// and returns where they start; Text stores the current size in a field before appending, so the
// field points at the text.
struct Header {
  Bytes b = Bytes(182, '\0');
  void U32(size_t at, uint32_t v) { SetU32(b, at, v); }
  uint32_t Append(const Bytes& part) {
    uint32_t at = static_cast<uint32_t>(b.size());
    b += part;
    return at;
  }
  void Text(size_t field, const std::string& t) {
    U32(field, static_cast<uint32_t>(b.size()));
    PutText(b, t);
  }
};

Header SampleHeader() {
  Header h;
  // Field offsets used below: 0 display flags, 4 top colour, 12 and 16 wizard size, 20 frame
  // flags, 24 to 84 the dialog font (height at 24, weight at 40, italic byte at 44, a 32-byte face
  // name at 52), 84 to 96 the button bar colour, height, control count and control offset, 100 the
  // root key, 104 to 112 three text offsets, and 126 + 4 × page type the page record offsets.
  h.U32(0, 0x2 | 0x4 | 0x40 | 0x100000);
  h.U32(4, 0x00800000);  // blue
  h.U32(12, 500);
  h.U32(16, 360);
  h.U32(20, 0x1);
  h.U32(24, static_cast<uint32_t>(-11));
  h.U32(40, 700);
  h.b[24 + 20] = 1;  // italic
  memcpy(&h.b[24 + 28], "Tahoma", 6);
  h.U32(84, 0xFFFFFFFF);
  h.U32(88, 44);
  h.U32(92, 2);
  // The controls land at offset 182, right after the fixed part, which is the offset the shown
  // button bar line names.
  h.U32(96, h.Append(Control(3, 1045, 0x50010000, 0, 236, 11, 311, 34) + Control(3, 1, 0x50010001, 0, 311, 11, 386, 34)));
  h.U32(100, 0x80000002);
  h.Text(104, "Software\\Vendor\\Tool");
  // The leading ":!:" is shown as the path having to not exist, and it is left out of the shown
  // path.
  h.Text(108, ":!:#Windows#\\blocker.ini");
  h.Text(112, "http://example.com/d/");
  // Slot 0 takes the welcome page record, with side picture 1, which OnePicture marks as present,
  // and banner picture 5, which it does not, so the banner line notes an empty or missing slot.
  h.U32(126 + 4 * 0, h.Append(PageRecord(0x10 | 0x800, 1, 5,
                                         {Control(15, 1000, 0x50000804, 1, 8, 8, 0xFFFF, 0xFFFF),
                                          Control(9, 1046, 0, 0, 1, 2, 3, 4)})));
  return h;
}

PictureNumbers OnePicture() {
  // A picture table whose only present picture is number 1.
  PictureNumbers p;
  p.table = true;
  p.present = {true, false};
  return p;
}

Bytes Bitmap(int32_t width, int32_t height, uint16_t bits, size_t rowBytes) {
  // A 40-byte info header (size, width, height, one plane, bit count, six zero u32), then 4 bytes
  // per colour when bits is 8 or less, then rowBytes of pixel data. Bitmap(3, 1, 8, 4) is 40 +
  // 1024 + 4 = 1068 bytes.
  Bytes b;
  for (uint32_t v : {40u, static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) PutU32(b, v);
  PutU16(b, 1);
  PutU16(b, bits);
  for (int i = 0; i < 6; ++i) PutU32(b, 0);
  if (bits <= 8) b += Bytes(4u << bits, '\0');
  return b + Bytes(rowBytes, '\x7F');
}

}  // namespace

TEST(InspectSetupHeader, ShowsTheSettingsPagesAndControls) {
  Report r;
  ShowSetupHeader(SampleHeader().b, OnePicture(), r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  for (const char* part : {
           "display flags             0x00100046: background, gradient, tilePicture, other 0x100000",
           "mode                      background window covering the screen",
           "top colour                #000080",
           "bottom colour             #000000",
           "wizard size               500 x 360 pixels",
           "frame flags               0x00000001: etchedButtonBar",
           "dialog font               \"Tahoma\", height -11, weight 700, italic",
           "button bar                44 pixels high, colour system default, 2 control(s) at offset 182",
           "[0] button, id 1045 (Back), style 0x50010000, extended style 0x00000000, (236, 11) to (311, 34)",
           "[1] button, id 1 (Next), style 0x50010001",
           "installed-product test    HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool",
           "required path             \"#Windows#\\blocker.ini\" must not exist",
           "download prefix           \"http://example.com/d/\"",
           "welcome (page type 0), record at offset",
           "page flags                0x00000810: sidePanelLine, bannerPictureRight",
           "colours                   background system (button face), text #FF0000, edit background system (window)",
           "side panel                120 pixels wide, colour #003366, picture 1",
           "banner                    58 pixels high, colour #FFFFFF, text control default, picture 5 (an empty or "
           "missing slot: nothing is drawn)",
           "[0] richtext, id 1000 (page text: string 2 of its group), style 0x50000804, extended style 0x00000000, "
           "from (8, 8) filling the page, selectable text",
           "[1] type 9 (creates nothing), id 1046 (page title)",
           "closing (page type 13), built into the installer",
           "[0] richtext, id 100 (closing text), style 0x50000844, extended style 0x00000000, from (8, 8) filling the page",
       })
    EXPECT_TRUE(Shows(r, part));
  // Slot 0 has a record, and the closing page 13 counts as having one although its slot is zero.
  EXPECT_EQ(PagesWithRecords(SampleHeader().b), (1u << 0) | (1u << 13));
}

// Each damaged offset is reported once, naming what it belongs to; the rest is still shown.
TEST(InspectSetupHeader, OffsetsThatPointOutsideTheHeader) {
  // Each lambda damages one field of the sample: 9 controls of 32 bytes from offset 182 overrun
  // the header, a count of 0xFFFFFFFF reads as -1, the download prefix points at a final 'x' with
  // no NUL, slot 1 points 10 bytes before the end, too close for a 56-byte page record, and a new
  // record in slot 2 has its control count, 12 bytes before its end, set to 3 with no controls
  // behind it.
  struct Case {
    const char* name;
    void (*damage)(Header&);
    std::string problem;
  } cases[] = {
      {"button bar past the end", [](Header& h) { h.U32(92, 9); },
       "button bar: 9 control record(s) at offset 182 run past the end of the setup header"},
      {"negative button count", [](Header& h) { h.U32(92, 0xFFFFFFFF); },
       "setup header: the button bar control count is negative (-1)"},
      {"huge button count", [](Header& h) { h.U32(92, 0x7FFFFFFF); }, "button bar: 2147483647 control record(s) at offset 182 run past"},
      {"key outside", [](Header& h) { h.U32(104, 100000); },
       "setup header: the installed-product key points to offset 100000, outside the"},
      {"prefix not ended", [](Header& h) { h.b.push_back('x'); h.U32(112, static_cast<uint32_t>(h.b.size() - 1)); },
       "setup header: the download prefix at offset"},
      {"page record outside", [](Header& h) { h.U32(126 + 4, static_cast<uint32_t>(h.b.size() - 10)); },
       "the page record at offset"},
      {"page controls past the end",
       [](Header& h) { h.U32(126 + 4 * 2, h.Append(PageRecord(0, 0, 0, {}))); h.b[h.b.size() - 12] = 3; },
       "page controls: 3 control record(s) at offset"},
      {"face name without its NUL", [](Header& h) { memset(&h.b[24 + 28], 'A', 32); },
       "setup header: the font's face name fills its 32 bytes without an ending NUL"},
  };
  for (const Case& c : cases) {
    Header h = SampleHeader();
    c.damage(h);
    Report r;
    ShowSetupHeader(h.b, OnePicture(), r);
    // Exactly one problem each, and the closing page must still be shown after it.
    EXPECT_EQ(r.problems(), 1) << c.name << "\n" << r.text();
    EXPECT_TRUE(Shows(r, "DAMAGED: " + c.problem)) << c.name;
    EXPECT_TRUE(Shows(r, "closing (page type 13)")) << c.name << ": the rest of the header is still shown";
  }
  Report tooShort;
  // One byte under the fixed part: the header is reported as too short, and PagesWithRecords
  // answers with every bit set.
  ShowSetupHeader(Bytes(181, '\0'), PictureNumbers(), tooShort);
  EXPECT_TRUE(Shows(tooShort, "DAMAGED: the setup header holds 181 bytes, fewer than its fixed part of 182"));
  EXPECT_EQ(PagesWithRecords(Bytes(181, '\0')), 0xFFFFFFFFu);
}

TEST(InspectSetupHeader, TheClosingPageSlotOfThePackageIsIgnored) {
  Header h = SampleHeader();
  // Slot 13 is given an offset, and it is reported as ignored rather than as damage.
  h.U32(126 + 4 * 13, 300);
  Report r;
  ShowSetupHeader(h.b, OnePicture(), r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  EXPECT_TRUE(Shows(r, "page type 13 names offset 300: ignored, the closing page's record is built in"));
}

TEST(InspectLanguageBlock, ShowsNamesFoldersFlagsPageOrderAndTexts) {
  LanguageSpec described;
  described.defaultFolder = "#parent#";
  // Page types in this order: 10 language, 0 welcome, 8 unknown, 3 folder, 6 finish; the closing
  // page is shown after them.
  described.pageOrder = {10, 0, 8, 3, 6};
  described.groups = {{"Welcome", "Sub", "Text"}, {}, {}, {}, {}, {}, {}, {"Caption", "", "", "", "", "", "", "", "", "", "In use: %s"}};
  Bytes b = LanguageBlockContent(described);
  // Language flag bits as shown: 0x4 remembers the folder in the registry, 0x8 in an INI file,
  // 0x4000 uses the 64-bit view and 0x100000 has no name; the second flags' 0x20 installs before
  // the finish page.
  SetU32(b, 0, 0x4 | 0x8 | 0x4000 | 0x100000);
  SetU32(b, 4, 0x20);
  SetU32(b, 40, 4);
  // Appends a NUL-terminated text and points the field at it, as Header::Text does.
  auto text = [&b](size_t field, const std::string& t) {
    SetU32(b, field, static_cast<uint32_t>(b.size()));
    PutText(b, t);
  };
  // Offset 44 holds the folder key and 48 the two value names split at the backslash, "InstallDir"
  // under HKEY_LOCAL_MACHINE and "UserDir" under HKEY_CURRENT_USER, as the expected line shows;
  // 56, 60 and 64 hold the INI file, section and key.
  text(44, "Software\\Vendor\\Tool");
  text(48, "InstallDir\\UserDir");
  text(56, "#Windows#\\tool.ini");
  text(60, "Tool");
  text(64, "Folder");
  std::string computed = "C:\\Program Files";
  Report r;
  // The mask marks the pages that have a record: 0 welcome, 3 folder and 13 closing, so language
  // and finish are shown without one. The computed folder is shown as given.
  ShowLanguageBlock(b, &computed, (1u << 0) | (1u << 3) | (1u << 13), r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  for (const char* part : {
           "language name             \"English\"",
           "product name              \"Demo\"",
           "default folder            \"#parent#\" (the folder above the remembered one)",
           "installation folder       \"C:\\Program Files\" (as computed on a new machine)",
           "remembered in registry    HKEY_LOCAL_MACHINE\\Software\\Vendor\\Tool value \"InstallDir\", else "
           "HKEY_CURRENT_USER\\Software\\Vendor\\Tool value \"UserDir\", 64-bit view",
           "read at start, written after installing",
           "remembered in INI file    \"#Windows#\\tool.ini\" [\"Tool\"] \"Folder\"",
           "language flags            0x0010400C: rememberFolderInRegistry, rememberFolderInIni, folderValue64, other 0x100000",
           "language flags 2          0x00000020: installBeforeFinish",
           "page order                language (no page record), welcome, page type 8 (no such page), folder, finish "
           "(no page record), closing",
           "group 0 (welcome page): 3 text(s)",
           "[2] \"Text\"  (text of control 1000)",
           "group 1 (information page): 0 text(s)",
           "group 7 (messages): 11 text(s)",
           "[0] \"Caption\"  (window caption)",
           "[10] \"In use: %s\"  (file in use (%s))",
       })
    EXPECT_TRUE(Shows(r, part));
}

TEST(InspectLanguageBlock, DamagedOffsetsAndPageOrder) {
  // Offsets damaged below: 16 the product name, 44 the folder key, the 14 page-order bytes from
  // 68, and the string group offsets at 86 + 4 × group. The last case sets the byte six from the
  // end, which the message shows to be group 0's text count, to 3 while only two texts follow.
  Bytes good = LanguageBlockContent(LanguageSpec{"P", "L", "F", {0, 6}, {{"a", "b"}}});
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
    std::string problem;
  } cases[] = {
      {"product name outside", [](Bytes& b) { SetU32(b, 16, 5000); },
       "language block: the product name points to offset 5000, outside the"},
      {"folder key not ended", [](Bytes& b) { b += "key"; SetU32(b, 44, static_cast<uint32_t>(b.size() - 3)); },
       "language block: the folder key at offset"},
      {"page order without end", [](Bytes& b) { memset(&b[68], 0, 14); },
       "language block: its page order has no end mark (0xFF) within its first 14 bytes"},
      {"group outside", [](Bytes& b) { SetU32(b, 86 + 4 * 5, 9999); },
       "language block at string group 5: its offset 9999 lies outside the block's"},
      {"group count too large", [](Bytes& b) { b[b.size() - 6] = 3; },
       "language block at string group 0, text 2 of 3: the text at offset"},
  };
  for (const Case& c : cases) {
    Bytes b = good;
    c.damage(b);
    Report r;
    // No computed folder, and every page bit set, so page records play no part.
    ShowLanguageBlock(b, nullptr, 0xFFFFFFFF, r);
    EXPECT_EQ(r.problems(), 1) << c.name << "\n" << r.text();
    EXPECT_TRUE(Shows(r, "DAMAGED: " + c.problem)) << c.name;
  }
  Report tooShort;
  // One byte short of the 138-byte fixed part.
  ShowLanguageBlock(Bytes(137, '\0'), nullptr, 0, tooShort);
  EXPECT_TRUE(Shows(tooShort, "DAMAGED: language block: it holds 137 bytes, fewer than its fixed part of 138"));
}

TEST(InspectPictures, PictureTableSlotsAndTheirBitmaps) {
  Bytes table;
  // A table of 4 slots: a u32 count, then one u32 offset per slot at 4, 8, 12 and 16; slot 2 stays
  // zero and is shown as empty. Picture 1 starts at 20 and takes 40 + 16 = 56 bytes (rows of 6
  // bytes padded to 8), so picture 3 starts at 76 and picture 4 at 76 + 1068 = 1144. A 16 x 16
  // picture at 1 bit needs 40 + 8 + 16 × 4 = 112 bytes but gets 58.
  PutU32(table, 4);
  Bytes slots(16, '\0');
  table += slots;
  SetU32(table, 4, static_cast<uint32_t>(table.size()));
  // A height of -2 is shown as 2 rows.
  table += Bitmap(2, -2, 24, 16);
  SetU32(table, 12, static_cast<uint32_t>(table.size()));
  table += Bitmap(3, 1, 8, 4);
  SetU32(table, 16, static_cast<uint32_t>(table.size()));  // its rows are cut off below
  table += Bitmap(16, 16, 1, 10);
  Report r;
  PictureNumbers numbers = ShowPictureTable(table, r);
  EXPECT_EQ(r.problems(), 1) << r.text();
  EXPECT_TRUE(Shows(r, "picture 1 at offset 20: 2 x 2, 24 bits per pixel\n"));
  EXPECT_TRUE(Shows(r, "picture 2: empty slot"));
  EXPECT_TRUE(Shows(r, "picture 3 at offset 76: 3 x 1, 8 bits per pixel, 256 colours"));
  EXPECT_TRUE(Shows(r, "DAMAGED: picture table at picture 4: the bitmap at offset 1144 needs 112 bytes for its header, "
                       "colour table and pixel rows, only 58 remain"));
  // The damaged picture 4 is not counted as present.
  EXPECT_EQ(numbers.present, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(numbers.Describe(4), "4 (an empty or missing slot: nothing is drawn)");
  EXPECT_EQ(numbers.Describe(0), "none");

  struct Case {
    const char* name;
    Bytes table;
    std::string problem;
  } cases[] = {
      {"too many slots", Bytes("\x09\x00\x00\x00\x00\x00\x00\x00", 8), "the table names 9 slots, its 8 bytes hold offsets for only 1"},
      {"offset outside", Bytes("\x01\x00\x00\x00\x40\x00\x00\x00", 8), "at picture 1: its offset 64 lies outside the table's 8 bytes"},
      {"not a bitmap", Bytes("\x01\x00\x00\x00\x08\x00\x00\x00", 8) + Bitmap(0, 5, 24, 0), "the bitmap at offset 8 has width 0"},
  };
  // A count of 9 would need 36 offset bytes, but 8 bytes hold the count and a single offset.
  for (const Case& c : cases) {
    Report damaged;
    ShowPictureTable(c.table, damaged);
    EXPECT_EQ(damaged.problems(), 1) << c.name;
    EXPECT_TRUE(Shows(damaged, c.problem)) << c.name;
  }
}

TEST(InspectPictures, BackgroundPicturesScreenSizesTitleStyleAndPreview) {
  // A 14-byte file header starting with "BM", then the info header; a wrong magic is only noted,
  // while too few bytes throw Damage.
  Bytes bmp = "BM" + Bytes(12, '\0') + Bitmap(4, 4, 32, 64);
  EXPECT_EQ(DescribeBackgroundPicture(bmp), "4 x 4, 32 bits per pixel");
  EXPECT_EQ(DescribeBackgroundPicture("XX" + bmp.substr(2)), "4 x 4, 32 bits per pixel (its file header does not start with \"BM\")");
  EXPECT_THROW(DescribeBackgroundPicture(bmp.substr(0, 60)), Damage);
  EXPECT_THROW(DescribeBackgroundPicture("BM"), Damage);

  Bytes sizes;
  // Three screen sizes are claimed, but only two width and height pairs follow.
  PutU32(sizes, 3);
  for (uint32_t v : {800u, 600u, 1024u, 768u}) PutU32(sizes, v);
  Report screens;
  ShowScreenSizes(sizes, screens);
  EXPECT_EQ(screens.problems(), 1);
  EXPECT_TRUE(Shows(screens, "it names 3 entries but holds only 2"));
  EXPECT_TRUE(Shows(screens, "[1] 1024 x 768: background picture 1 after the table"));

  Bytes style;
  // Three u32 values, the second shown as text colour #FFFFFF and the third, 1, as right
  // alignment, then a 60-byte font with its face name 28 bytes in: 72 bytes in all.
  for (uint32_t v : {0x00000000u, 0x00FFFFFFu, 1u}) PutU32(style, v);
  style += Bytes(60, '\0');
  memcpy(&style[12 + 28], "Times New Roman", 15);
  Report title;
  ShowTitleStyle(style, title);
  EXPECT_EQ(title.problems(), 0) << title.text();
  EXPECT_TRUE(Shows(title, "text colour               #FFFFFF"));
  EXPECT_TRUE(Shows(title, "alignment                 right"));
  EXPECT_TRUE(Shows(title, "font                      \"Times New Roman\", height 0, weight 0"));
  Report shortStyle;
  ShowTitleStyle(style.substr(0, 71), shortStyle);
  EXPECT_TRUE(Shows(shortStyle, "DAMAGED: title style: it holds 71 bytes, fewer than its 72"));

  Report preview;
  // A u16 page of 3 is shown as the folder page alone, and a u16 language of 5 lies past the 2
  // languages passed.
  ShowPreview(Bytes("\x03\x00\x05\x00", 4), 2, preview);
  EXPECT_TRUE(Shows(preview, "preview page              folder alone"));
  EXPECT_TRUE(Shows(preview, "initial language          5 (no such language: the installer keeps language 0)"));
  Report shortPreview;
  ShowPreview(Bytes("\xFF\xFF", 2), 1, shortPreview);
  EXPECT_EQ(shortPreview.problems(), 1);
}

TEST(InspectUninstall, TheUninstallDataBlockRecordByRecord) {
  // An uninstall record: u16 type, u16 zero and u32 payload size, 8 bytes in front of the payload.
  auto record = [](uint16_t type, const Bytes& payload) {
    Bytes r;
    PutU16(r, type);
    PutU16(r, 0);
    PutU32(r, static_cast<uint32_t>(payload.size()));
    return r + payload;
  };
  Bytes options;
  for (uint32_t v : {2u, 0u, 0u}) PutU32(options, v);
  Bytes keys;
  // The type 4663 payload is a u32 key count, then per key a u32 root and a u16 length followed by
  // the name without a NUL.
  PutU32(keys, 2);
  PutU32(keys, 0x80000001);
  PutU16(keys, 8);
  keys += "Software";
  PutU32(keys, 0x80000002);
  PutU16(keys, 3);
  keys += "A\\B";
  Bytes folders;
  // The folder names end with an empty text.
  PutText(folders, "#AppData#\\Tool");
  PutText(folders, "");
  Bytes good = record(4666, options) + record(4663, keys) + record(4665, folders) + record(4700, "xyz");
  Report r;
  ShowUninstallData(good, "uninstall data block", r);
  EXPECT_EQ(r.problems(), 0) << r.text();
  for (const char* part : {"uninstall options: 2, 0, 0", "registry keys to remove: 2", "[0] HKEY_CURRENT_USER\\Software",
                           "[1] HKEY_LOCAL_MACHINE\\A\\B", "[0] \"#AppData#\\Tool\"", "record type 4700, 3 byte(s), copied as it is"})
    EXPECT_TRUE(Shows(r, part));

  // Claiming 3 keys while 2 are present: key 2's root would start at 4 + 14 + 9 = 27, the
  // payload's full size, because offsets inside a record are counted from its payload.
  Bytes keyPastRecord = keys;
  SetU32(keyPastRecord, 0, 3);
  // The options record is 20 bytes; cut to 15, its 12-byte payload at block offset 8 has only 7
  // bytes.
  struct Case {
    const char* name;
    Bytes block;
    std::string problem;
  } cases[] = {
      {"record past the block", record(4666, options).substr(0, 15),
       "at record 0 (offset 0): the record payload at offset 8 needs 12 byte(s), only 7 remain"},
      {"key count past the record", record(4666, options) + record(4663, keyPastRecord),
       "at record 1 (offset 20): at key 2 of 3: the root key at offset 27 needs 4 byte(s), only 0 remain"},
      {"folders without their end", record(4665, "#AppData#"),
       "at record 0 (offset 0): the folder name at offset 0 does not end before the end of the data"},
      {"options of the wrong size", record(4666, "abcd"), "it holds 4 byte(s) instead of three u32 values"},
      {"a terminator inside", record(4666, options) + record(0x7F7F, ""),
       "at record 1 (offset 20): a terminator record inside the block would end the uninstaller's log early"},
  };
  for (const Case& c : cases) {
    Report damaged;
    ShowUninstallData(c.block, "uninstall data block", damaged);
    EXPECT_EQ(damaged.problems(), 1) << c.name << "\n" << damaged.text();
    EXPECT_TRUE(Shows(damaged, "DAMAGED: uninstall data block ")) << c.name;
    EXPECT_TRUE(Shows(damaged, c.problem)) << c.name;
  }
}

TEST(InspectUninstall, TheUninstallerImage) {
  // An MZ image whose u32 at 0x3C, where the PE format keeps the header offset, points to 0x40,
  // where the PE signature and the machine field follow; cut at 0x40, it is still taken as an
  // executable image.
  Bytes pe = "MZ" + Bytes(0x3A, '\0');
  PutU32(pe, 0x40);
  pe += Bytes("PE\0\0", 4);
  PutU16(pe, 0x14C);
  struct Case {
    Bytes image;
    std::string shown;
  } cases[] = {
      {pe, "a 32-bit Windows program (i386)"},
      {pe.substr(0, 0x40), "an executable image"},
      {"MZ", "2 bytes, an executable image"},
      {"ELF", "not an executable image (it does not start with \"MZ\")"},
  };
  for (const Case& c : cases) {
    Report r;
    ShowUninstallerImage(c.image, r);
    EXPECT_TRUE(Shows(r, c.shown));
  }
}
