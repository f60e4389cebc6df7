// The setup header: display settings, dialog font, button bar, installed-product test,
// required path, download prefix and the page records with their controls.
#include <string.h>

#include "inspect.h"
#include "inspect_names.h"
#include "inspect_reader.h"
#include "package/format.h"
#include "package/settings.h"

namespace inspect {

namespace {

uint32_t U32At(const std::string& data, uint32_t offset) {
  Reader r(data, offset);
  return r.U32("field");
}

std::string Size(int32_t w, int32_t h) { return Fmt("%d x %d pixels", w, h); }

// count control records from start; a list that does not fit is reported.
void ShowControls(const std::string& data, uint64_t start, uint32_t count, const std::string& what, Report& out) {
  // An empty list prints nothing and skips the bounds check, so its start offset may hold any
  // value, zero included.
  if (count == 0) return;
  // The count is widened to 64 bits before multiplying, so neither the product nor the sum can
  // wrap. A huge count or offset is rejected here, and the whole list is reported as one problem
  // with no record shown.
  if (start + static_cast<uint64_t>(count) * control::kSize > data.size()) {
    out.Problem(Fmt("%s: %u control record(s) at offset %llu run past the end of the setup header (%zu bytes)",
                    what.c_str(), count, static_cast<unsigned long long>(start), data.size()));
    return;
  }
  Reader r(data, static_cast<size_t>(start));
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t type = r.U16("control type");
    uint16_t id = r.U16("control id");
    uint32_t style = r.U32("style");
    uint32_t exStyle = r.U32("extended style");
    uint32_t flags = r.U32("control flags");
    int32_t left = r.I32("left"), top = r.I32("top"), right = r.I32("right"), bottom = r.I32("bottom");
    std::string role = ControlIdRole(id);
    std::string line = Fmt("[%u] %s, id %u", i, ControlTypeName(type).c_str(), id);
    if (!role.empty()) line += " (" + role + ")";
    line += Fmt(", style 0x%08X, extended style 0x%08X", style, exStyle);
    // When right holds control::kFill the bottom edge is not printed, and the control is described
    // from its top-left corner to the page's extent.
    if (right == control::kFill) line += Fmt(", from (%d, %d) filling the page", left, top);
    else line += Fmt(", (%d, %d) to (%d, %d)", left, top, right, bottom);
    // The selectable bit is named only for rich text controls. On any other control type it is
    // still shown, but marked as unread.
    if (flags & control::kSelectable)
      line += type == control::kRichText ? ", selectable text" : ", flag 0x1 (only rich text reads it)";
    // Every bit other than the selectable one is gathered into a single hex mask rather than named
    // bit by bit.
    if (flags & ~control::kSelectable) line += Fmt(", other control flags 0x%X", flags & ~control::kSelectable);
    out.Line(line);
  }
}

// The field at the given offset holds the offset of a text. Damage in either read becomes one
// problem line in place of the field, and the caller goes on with the next header field.
void ShowHeaderText(const std::string& header, uint32_t field, const char* name, Report& out) {
  try {
    auto text = TextAt(header, U32At(header, field), name);
    out.Field(name, QuoteOr(text ? &*text : nullptr));
  } catch (const Damage& d) {
    out.Problem(Fmt("setup header: %s", d.what()));
  }
}

}  // namespace

std::string PictureNumbers::Describe(uint32_t number) const {
  // Picture numbers are one-based: 0 means no picture, and number 3 tests present[2]. A number
  // past the table or on a false slot is still printed, with table choosing which reason follows
  // it.
  if (number == 0) return "none";
  if (number > present.size() || !present[number - 1])
    return Fmt("%u (%s: nothing is drawn)", number, table ? "an empty or missing slot" : "the package has no pictures");
  return Fmt("%u", number);
}

// The font is read as five 32-bit integers, then eight single bytes, then a face name of
// logfont::kFaceNameSize bytes. Only width, escapement, orientation and the nonzero bytes are
// added when they differ from zero.
std::string DescribeLogFont(const std::string& data, uint32_t offset, const std::string& what, Report& out) {
  Reader r(data, offset);
  int32_t height = r.I32("font height"), width = r.I32("font width");
  int32_t escapement = r.I32("font escapement"), orientation = r.I32("font orientation");
  int32_t weight = r.I32("font weight");
  static const char* const kByteNames[] = {"italic",    "underline",      "strike-out", "charset",
                                           "output precision", "clip precision", "quality",    "pitch and family"};
  uint8_t bytes[8];
  for (uint8_t& b : bytes) b = r.U8("font byte");
  std::string face = r.Raw(logfont::kFaceNameSize, "face name");
  size_t nul = face.find('\0');
  // A face name with no NUL is reported but kept at its full length rather than cut.
  if (nul == std::string::npos) out.Problem(what + ": the font's face name fills its 32 bytes without an ending NUL");
  else face.resize(nul);
  std::string s = Quote(face) + Fmt(", height %d", height);
  if (width) s += Fmt(", width %d", width);
  s += Fmt(", weight %d", weight);
  if (escapement || orientation) s += Fmt(", escapement %d, orientation %d", escapement, orientation);
  for (int i = 0; i < 8; ++i) {
    if (!bytes[i]) continue;
    // The first three bytes act as on/off flags, so a value of 1 prints just the name. Any other
    // nonzero value, and every byte from charset on, prints with its number: underline 2 gives ",
    // underline 2", and charset 1 gives ", charset 1".
    s += i < 3 && bytes[i] == 1 ? Fmt(", %s", kByteNames[i]) : Fmt(", %s %u", kByteNames[i], bytes[i]);
  }
  return s;
}

void ShowPageRecord(const std::string& data, uint32_t offset, const PictureNumbers& pictures, Report& out) {
  // The offset is tested before the subtraction, so data.size() - offset cannot wrap and offset +
  // page::kSize is never formed.
  if (offset >= data.size() || data.size() - offset < page::kSize) {
    out.Problem(Fmt("the page record at offset %u does not fit in the setup header (%zu bytes)", offset, data.size()));
    return;
  }
  Reader r(data, offset);
  uint32_t flags = r.U32("page flags");
  uint32_t background = r.U32("page background"), text = r.U32("page text colour"), edit = r.U32("edit background");
  int32_t sideWidth = r.I32("side panel width");
  uint32_t sideColour = r.U32("side panel colour"), sidePicture = r.U32("side panel picture");
  int32_t bannerHeight = r.I32("banner height");
  uint32_t bannerColour = r.U32("banner colour"), bannerText = r.U32("banner text colour");
  uint32_t bannerPicture = r.U32("banner picture");
  uint16_t pageCount = r.U16("page control count"), bannerCount = r.U16("banner control count");
  // Both control offsets are relative to the page record's start. They are added to offset in 64
  // bits below, so a large value fails the fit test in ShowControls instead of wrapping.
  uint32_t pageControls = r.U32("page controls offset"), bannerControls = r.U32("banner controls offset");

  out.Field("page flags", DescribeFlags(flags, kPageFlagNames));
  out.Field("colours", "background " + Colour(background, "system (button face)") + ", text " +
                           Colour(text, "control default") + ", edit background " + Colour(edit, "system (window)"));
  // A zero width means no side panel, and its colour and picture are then left out. The banner
  // below follows the same rule with its height.
  if (sideWidth == 0) out.Field("side panel", "none");
  else
    out.Field("side panel", Fmt("%d pixels wide, colour ", sideWidth) + Colour(sideColour, "system (button face)") +
                                ", picture " + pictures.Describe(sidePicture));
  if (bannerHeight == 0) out.Field("banner", "none");
  else
    out.Field("banner", Fmt("%d pixels high, colour ", bannerHeight) + Colour(bannerColour, "system (button face)") +
                            ", text " + Colour(bannerText, "control default") + ", picture " +
                            pictures.Describe(bannerPicture));
  // The banner heading appears only when there are banner controls. The page-control heading
  // always appears, even for a count of 0.
  if (bannerCount) {
    out.Line(Fmt("banner controls (%u)", bannerCount));
    // The indent object lives to the end of this block, so it covers only the banner list.
    Report::Indent in(out);
    ShowControls(data, static_cast<uint64_t>(offset) + bannerControls, bannerCount, "banner controls", out);
  }
  out.Line(Fmt("page controls (%u)", pageCount));
  Report::Indent in(out);
  ShowControls(data, static_cast<uint64_t>(offset) + pageControls, pageCount, "page controls", out);
}

// Each bit t of the result marks a page type whose record would pass ShowPageRecord's fit test.
// The closing page's bit is always set, since its record is built in. A header shorter than its
// fixed part returns every bit set.
uint32_t PagesWithRecords(const std::string& h) {
  if (h.size() < header::kFixedSize) return 0xFFFFFFFF;
  uint32_t pages = 1u << kPageClosing;
  for (uint32_t t = 0; t < kPageClosing; ++t) {
    uint32_t offset = U32At(h, header::kPageTable + 4 * t);
    if (offset != 0 && offset < h.size() && h.size() - offset >= page::kSize) pages |= 1u << t;
  }
  return pages;
}

void ShowSetupHeader(const std::string& h, const PictureNumbers& pictures, Report& out) {
  // The unguarded field reads below, including the page-table reads, depend on this size check.
  if (h.size() < header::kFixedSize) {
    out.Problem(Fmt("the setup header holds %zu bytes, fewer than its fixed part of %u", h.size(), header::kFixedSize));
    return;
  }
  Reader r(h);
  uint32_t display = r.U32("display flags");
  uint32_t top = r.U32("top colour"), bottom = r.U32("bottom colour");
  int32_t width = r.I32("wizard width"), height = r.I32("wizard height");
  uint32_t frame = r.U32("frame flags");
  out.Field("display flags", DescribeFlags(display, kDisplayFlagNames));
  out.Field("mode", display & display_flag::kBackgroundWindow ? "background window covering the screen" : "windowed");
  out.Field("top colour", Colour(top));
  out.Field("bottom colour", Colour(bottom));
  out.Field("wizard size", Size(width, height));
  out.Field("frame flags", DescribeFlags(frame, kFrameFlagNames));
  out.Field("dialog font", DescribeLogFont(h, header::kDialogFont, "setup header", out));

  // A second reader starts at the button bar's fixed offset instead of continuing from r.
  Reader b(h, header::kButtonBarColour);
  uint32_t barColour = b.U32("button bar colour");
  int32_t barHeight = b.I32("button bar height");
  int32_t barCount = b.I32("button bar control count");
  uint32_t barControls = b.U32("button bar controls offset");
  uint32_t rootKey = b.U32("installed-product root key");
  out.Field("button bar", Fmt("%d pixels high, colour ", barHeight) + Colour(barColour) +
                              Fmt(", %d control(s) at offset %u", barCount, barControls));
  {
    Report::Indent in(out);
    // A negative count is reported rather than cast to a huge unsigned count. The bar's control
    // offset is used as an offset within the whole header, not relative to a record.
    if (barCount < 0) out.Problem(Fmt("setup header: the button bar control count is negative (%d)", barCount));
    else ShowControls(h, barControls, static_cast<uint32_t>(barCount), "button bar", out);
  }

  try {
    auto key = TextAt(h, U32At(h, header::kInstalledKey), "installed-product key");
    // A root key of 0 turns the test off. A key text that is still present is then shown as
    // unused.
    if (rootKey == 0) out.Field("installed-product test", "none" + (key ? " (key " + Quote(*key) + " unused)" : std::string()));
    else out.Field("installed-product test", PredefinedRootName(rootKey) + "\\" + (key ? Plain(*key) : std::string("(no key)")));
  } catch (const Damage& d) {
    out.Problem(Fmt("setup header: %s", d.what()));
  }
  try {
    auto path = TextAt(h, U32At(h, header::kRequiredPath), "required path");
    if (!path) out.Field("required path", "none");
    else if (path->compare(0, 3, ":!:") == 0) out.Field("required path", Quote(path->substr(3)) + " must not exist");
    else out.Field("required path", Quote(*path) + " must exist");
  } catch (const Damage& d) {
    out.Problem(Fmt("setup header: %s", d.what()));
  }
  ShowHeaderText(h, header::kDownloadPrefix, "download prefix", out);

  out.Line("pages");
  Report::Indent in(out);
  bool any = false;
  for (uint32_t t = 0; t < kPageTypeCount; ++t) {
    // The page table holds one 32-bit record offset per page type, and 0 marks a type without a
    // record.
    uint32_t offset = U32At(h, header::kPageTable + 4 * t);
    if (offset == 0) continue;
    // A nonzero offset in the closing slot is reported but not followed.
    if (t == kPageClosing) {
      out.Line(Fmt("page type 13 names offset %u: ignored, the closing page's record is built in", offset));
      continue;
    }
    any = true;
    out.Line(Fmt("%s (page type %u), record at offset %u", PageTypeName(t).c_str(), t, offset));
    Report::Indent page(out);
    ShowPageRecord(h, offset, pictures, out);
  }
  if (!any) out.Line("no page records in the package");
  out.Line("closing (page type 13), built into the installer");
  Report::Indent closing(out);
  // The closing page is always shown, from the kClosingPageRecord bytes starting at offset 0,
  // whatever the package holds.
  ShowPageRecord(std::string(reinterpret_cast<const char*>(kClosingPageRecord), sizeof kClosingPageRecord), 0,
                 pictures, out);
}

}  // namespace inspect
