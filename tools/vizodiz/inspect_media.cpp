// Pictures and title: the picture table, the screen-size table, background pictures, the
// title style; and the preview record.
#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"

namespace inspect {

namespace {

// A packed bitmap (BITMAPINFOHEADER, colour table, pixel rows) at offset: "W x H, B bits".
// Throws Damage when its header, colour table or pixel rows do not fit in the data.
std::string DescribePackedBitmap(const std::string& data, size_t offset) {
  // The reads follow the packed header layout in order: size, width, height, planes, bit count,
  // compression, image size, 8 bytes of resolution, colours used and important colours, 40 bytes
  // in all. The checks on these values come only after every field has been read.
  Reader r(data, offset);
  uint32_t headerSize = r.U32("bitmap header size");
  int32_t width = r.I32("bitmap width"), height = r.I32("bitmap height");
  r.U16("bitmap planes");
  uint16_t bits = r.U16("bitmap bit count");
  uint32_t compression = r.U32("bitmap compression");
  uint32_t imageSize = r.U32("bitmap image size");
  r.Skip(8, "bitmap resolution");
  uint32_t coloursUsed = r.U32("bitmap colours used");
  r.U32("bitmap important colours");
  if (headerSize != bitmap::kInfoHeaderSize)
    throw Damage(Fmt("the bitmap header at offset %zu gives its size as %u, not %u", offset, headerSize, bitmap::kInfoHeaderSize));
  // Width must be positive. Height may be negative, meaning rows stored top-down, but it may not
  // be zero. Only the six standard bit depths pass.
  if (width <= 0 || height == 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
    throw Damage(Fmt("the bitmap at offset %zu has width %d, height %d and %u bits per pixel", offset, width, height, bits));
  // The colour table uses coloursUsed when it is non-zero. Otherwise it has 2^bits entries for 8
  // bits or fewer, and none above that. For example, 4 bits with coloursUsed 0 gives 16 entries,
  // while 24 bits gives 0.
  uint64_t colours = coloursUsed ? coloursUsed : (bits <= 8 ? 1u << bits : 0);
  // Uncompressed rows are padded to whole 4-byte words. Width 10 at 24 bits gives (240 + 31) / 32
  // * 4 = 32 bytes per row, and height -5 counts as 5 rows, so 160 bytes. A compressed bitmap is
  // sized by its own imageSize. The sum is kept in 64 bits so that a large width, bits or height
  // cannot wrap.
  uint64_t rows = compression == 0 ? (static_cast<uint64_t>(width) * bits + 31) / 32 * 4 *
                                         static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height)
                                   : imageSize;
  // The header check above has made headerSize equal to kInfoHeaderSize, so the constant stands
  // for it here.
  uint64_t need = bitmap::kInfoHeaderSize + colours * bitmap::kColourSize + rows;
  if (need > data.size() - offset)
    throw Damage(Fmt("the bitmap at offset %zu needs %llu bytes for its header, colour table and pixel rows, only %zu remain",
                     offset, static_cast<unsigned long long>(need), data.size() - offset));
  // Only the magnitude of the height is shown; the row direction is not reported.
  std::string s = Fmt("%d x %d, %u bits per pixel", width, height < 0 ? -height : height, bits);
  if (colours) s += Fmt(", %llu colours", static_cast<unsigned long long>(colours));
  if (compression) s += Fmt(", compression %u", compression);
  return s;
}

}  // namespace

// table is set even when the header fails. In that case present stays empty, so no picture number
// counts as present.
PictureNumbers ShowPictureTable(const std::string& table, Report& out) {
  PictureNumbers numbers;
  numbers.table = true;
  Reader r(table);
  uint32_t count;
  try {
    count = r.U32("slot count");
    // The product is taken in 64 bits and checked before present is sized, so a huge slot count is
    // rejected without any allocation.
    if (static_cast<uint64_t>(count) * picture_table::kSlotSize > r.left())
      throw Damage(Fmt("the table names %u slots, its %zu bytes hold offsets for only %zu", count, table.size(),
                       r.left() / picture_table::kSlotSize));
  } catch (const Damage& d) {
    out.Problem("picture table: " + std::string(d.what()));
    return numbers;
  }
  out.Field("slots", Fmt("%u", count));
  // present is indexed by picture number minus one, because slots are numbered from 1.
  numbers.present.assign(count, false);
  for (uint32_t n = 1; n <= count; ++n) {
    // This read sits outside the try block, but it cannot run short: the count check has already
    // proved that every slot offset fits in the table.
    uint32_t offset = r.U32("slot offset");
    // An offset of 0 marks an empty slot, and that slot's present entry stays false.
    if (offset == 0) {
      out.Line(Fmt("picture %u: empty slot", n));
      continue;
    }
    try {
      // Offsets count from the start of the table, including its slot count. Each bitmap is
      // therefore read out of the whole table string.
      if (offset >= table.size()) throw Damage(Fmt("its offset %u lies outside the table's %zu bytes", offset, table.size()));
      out.Line(Fmt("picture %u at offset %u: ", n, offset) + DescribePackedBitmap(table, offset));
      // A slot is marked present only after its bitmap is described without Damage. A failing
      // picture is reported and the loop moves on to the next slot.
      numbers.present[n - 1] = true;
    } catch (const Damage& d) {
      out.Problem(Fmt("picture table at picture %u: %s", n, d.what()));
    }
  }
  return numbers;
}

void ShowScreenSizes(const std::string& table, Report& out) {
  Reader r(table);
  try {
    uint32_t count = r.U32("entry count");
    // room rounds down to whole entries. The loop stops at whichever is smaller, count or room, so
    // an overstated count is reported but only the entries that fit are shown.
    uint32_t room = static_cast<uint32_t>(r.left() / screen_sizes::kEntrySize);
    if (count > room)
      out.Problem(Fmt("screen-size table: it names %u entries but holds only %u; the installer reads those", count, room));
    for (uint32_t j = 0; j < count && j < room; ++j) {
      int32_t w = r.I32("width"), h = r.I32("height");
      // Entry j is paired with background picture j, counted from the first background picture
      // after the table.
      out.Line(Fmt("[%u] %d x %d: background picture %u after the table", j, w, h, j));
    }
  } catch (const Damage& d) {
    out.Problem("screen-size table: " + std::string(d.what()));
  }
}

std::string DescribeBackgroundPicture(const std::string& bmp) {
  Reader r(bmp);
  // The 2-byte magic is kept, and the rest of the BMP file header is skipped. The packed bitmap is
  // then described starting right after that header.
  std::string magic = r.Raw(2, "BMP file header");
  r.Skip(bitmap::kFileHeaderSize - 2, "BMP file header");
  std::string s = DescribePackedBitmap(bmp, bitmap::kFileHeaderSize);
  // A wrong magic is only noted. The description is still returned, and no Damage is thrown.
  if (magic != "BM") s += " (its file header does not start with \"BM\")";
  return s;
}

void ShowTitleStyle(const std::string& style, Report& out) {
  // The size is checked up front, so the three u32 fields and the font at kFont are all read from
  // within the record.
  if (style.size() < title_style::kSize) {
    out.Problem(Fmt("title style: it holds %zu bytes, fewer than its %u", style.size(), title_style::kSize));
    return;
  }
  Reader r(style);
  // The shadow colour comes first in the record, even though the text colour is shown first.
  uint32_t shadow = r.U32("shadow colour"), text = r.U32("text colour"), alignment = r.U32("alignment");
  out.Field("text colour", Colour(text));
  out.Field("shadow colour", Colour(shadow));
  // Any non-zero alignment value is shown as right.
  out.Field("alignment", alignment ? "right" : "left");
  out.Field("font", DescribeLogFont(style, title_style::kFont, "title style", out));
}

void ShowPreview(const std::string& preview, int languageCount, Report& out) {
  if (preview.size() < preview::kSize) {
    out.Problem(Fmt("preview record: it holds %zu bytes; the installer reads %u from the file, running into what follows",
                    preview.size(), preview::kSize));
    return;
  }
  Reader r(preview);
  uint16_t page = r.U16("preview page"), language = r.U16("initial language");
  // kWholeSequence selects every page. Any other value names a single page type.
  out.Field("preview page", page == preview::kWholeSequence ? "the whole page sequence" : PageTypeName(page) + " alone");
  // languageCount comes from the caller. An index equal to or above it is shown together with the
  // installer's fallback.
  out.Field("initial language", language < languageCount
                                    ? Fmt("%u", language)
                                    : Fmt("%u (no such language: the installer keeps language 0)", language));
  out.Line("preview mode: no programs are run, the INI, registry and file edit lists are not applied, the");
  out.Line("folder is not remembered, and the package needs no file data");
}

}  // namespace inspect
