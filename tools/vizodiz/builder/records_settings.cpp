// Setup header and language block.
#include "builder/builder.h"
#include "builder/bytes.h"
#include "package/format.h"
#include "builder/records.h"

namespace builder {

// The face is padded with zeros to kFaceNameSize, so a face of kFaceNameSize bytes or more is
// rejected; this leaves room for at least one terminating zero.
std::string EncodeLogFont(const LogFont& f) {
  if (f.face.size() >= logfont::kFaceNameSize)
    throw BuildError("font face name '" + f.face + "' is longer than 31 bytes");
  ByteWriter w;
  w.I32(f.height);
  w.I32(f.width);
  w.I32(f.escapement);
  w.I32(f.orientation);
  w.I32(f.weight);
  // The eight byte-sized fields, written in exactly this order.
  for (uint8_t b : {f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision,
                    f.quality, f.pitchAndFamily})
    w.U8(b);
  w.Raw(f.face);
  w.Zeros(logfont::kFaceNameSize - f.face.size());
  return w.Take();
}

// Controls are written back to back with no count; the caller stores the count in its own fixed
// fields.
std::string EncodeControls(const std::vector<ControlRecord>& controls) {
  ByteWriter w;
  for (const ControlRecord& c : controls) {
    w.U16(c.type);
    w.U16(c.id);
    w.U32(c.style);
    w.U32(c.exStyle);
    w.U32(c.flags);
    w.I32(c.left);
    w.I32(c.top);
    w.I32(c.right);
    w.I32(c.bottom);
  }
  return w.Take();
}

// Writes a text behind the fixed part and its offset into the field; absent texts stay 0.
static void PlaceText(ByteWriter* w, uint32_t field, const Text& text) {
  // An absent text returns before anything is written, so its field keeps the zero the fixed part
  // was filled with. A present text gets an offset counted from the start of the whole record.
  if (!text) return;
  w->PutU32(field, w->Offset());
  w->Text(*text);
}

// The page starts on a 4-byte boundary. Its two control offsets are written as zero placeholders
// and then patched. Unlike texts, these offsets count from the page's own start, not from the
// start of the record.
static void PlacePage(ByteWriter* w, const PageRecord& p) {
  w->Align4();
  uint32_t start = w->Offset();
  if (p.pageControls.size() > 0xFFFF || p.bannerControls.size() > 0xFFFF)
    throw BuildError("a page has more than 65535 controls");
  w->U32(p.flags);
  w->U32(p.background);
  w->U32(p.textColour);
  w->U32(p.editBackground);
  w->I32(p.sidePanelWidth);
  w->U32(p.sidePanelColour);
  w->U32(p.sidePanelPicture);
  w->I32(p.bannerHeight);
  w->U32(p.bannerColour);
  w->U32(p.bannerTextColour);
  w->U32(p.bannerPicture);
  w->U16(static_cast<uint16_t>(p.pageControls.size()));
  w->U16(static_cast<uint16_t>(p.bannerControls.size()));
  w->U32(0);
  w->U32(0);
  if (!p.pageControls.empty()) {
    // start + page::kPageControls is the placeholder's absolute position; the stored value is
    // relative to the page.
    w->PutU32(start + page::kPageControls, w->Offset() - start);
    w->Raw(EncodeControls(p.pageControls));
  }
  if (!p.bannerControls.empty()) {
    w->PutU32(start + page::kBannerControls, w->Offset() - start);
    w->Raw(EncodeControls(p.bannerControls));
  }
}

// Fixed fields are padded with zeros to header::kFixedSize, and every later patch writes into that
// zeroed area. The button-bar controls come first, with their absolute offset stored at
// kButtonBarControls. Each present page t is placed next, and its offset goes into table slot
// kPageTable + 4 * t. The three texts come last. Missing controls, pages or texts leave 0 in their
// fields.
std::string EncodeSetupHeader(const SetupHeader& h) {
  ByteWriter w;
  w.U32(h.displayFlags);
  w.U32(h.topColour);
  w.U32(h.bottomColour);
  w.I32(h.wizardWidth);
  w.I32(h.wizardHeight);
  w.U32(h.frameFlags);
  w.Raw(EncodeLogFont(h.dialogFont));
  w.U32(h.buttonBarColour);
  w.I32(h.buttonBarHeight);
  w.U32(static_cast<uint32_t>(h.buttonBarControls.size()));
  w.U32(0);  // button bar controls
  w.U32(h.installedRootKey);
  w.Zeros(header::kFixedSize - w.Size());  // texts, reserved bytes and the page table follow
  if (!h.buttonBarControls.empty()) {
    w.Align4();
    w.PutU32(header::kButtonBarControls, w.Offset());
    w.Raw(EncodeControls(h.buttonBarControls));
  }
  for (size_t t = 0; t < h.pages.size(); ++t) {
    if (!h.pages[t]) continue;
    w.Align4();
    w.PutU32(header::kPageTable + 4 * t, w.Offset());
    PlacePage(&w, *h.pages[t]);
  }
  PlaceText(&w, header::kInstalledKey, h.installedKey);
  PlaceText(&w, header::kRequiredPath, h.requiredPath);
  PlaceText(&w, header::kDownloadPrefix, h.downloadPrefix);
  return w.Take();
}

// Fixed fields are placed at their offsets by zero padding. The page order ends with a
// kPageOrderEnd byte, and the fixed part is padded to kFixedSize. The eight texts follow, then
// each present string group: its offset goes into kStringGroups + 4 * g, followed by a u16 count
// and its texts.
std::string EncodeLanguageBlock(const LanguageBlock& b) {
  if (b.pageOrder.size() > language::kPageOrderMax)
    throw BuildError("a page order holds at most " + std::to_string(language::kPageOrderMax) + " pages");
  ByteWriter w;
  w.U32(b.flags);
  w.U32(b.flags2);
  w.Zeros(language::kFolderRootKey - w.Size());
  w.I32(b.folderRootIndex);
  w.Zeros(language::kPageOrder - w.Size());
  for (uint8_t t : b.pageOrder) w.U8(t);
  w.U8(kPageOrderEnd);
  w.Zeros(language::kFixedSize - w.Size());
  PlaceText(&w, language::kProductName, b.productName);
  PlaceText(&w, language::kLanguageName, b.languageName);
  PlaceText(&w, language::kDefaultFolder, b.defaultFolder);
  PlaceText(&w, language::kFolderKey, b.folderKey);
  PlaceText(&w, language::kFolderValue, b.folderValue);
  PlaceText(&w, language::kFolderIniFile, b.folderIniFile);
  PlaceText(&w, language::kFolderIniSection, b.folderIniSection);
  PlaceText(&w, language::kFolderIniKey, b.folderIniKey);
  for (size_t g = 0; g < b.groups.size(); ++g) {
    if (!b.groups[g]) continue;
    const std::vector<std::string>& texts = *b.groups[g];
    if (texts.size() > 0xFFFF) throw BuildError("string group " + std::to_string(g) + " has more than 65535 texts");
    w.PutU32(language::kStringGroups + 4 * g, w.Offset());
    w.U16(static_cast<uint16_t>(texts.size()));
    for (const std::string& t : texts) w.Text(t);
  }
  return w.Take();
}

}  // namespace builder
