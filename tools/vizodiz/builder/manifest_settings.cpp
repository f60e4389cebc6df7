// The parts of the manifest outside the languages: compression choices, setup header with
// its page records, pictures, title, preview.
#include "builder/bitmaps.h"
#include "builder/branding.h"
#include "builder/defaults.h"
#include "package/format.h"
#include "builder/manifest_names.h"
#include "builder/manifest_reader.h"

namespace builder {

// Each member of "compression" sets one method. "records" sets the default used by every record
// type without its own entry, "files" sets the method for file data, and any name in kRecordKinds
// sets that one record type through package_.recordCompression, which Package::CompressionOf
// consults before the default. A null member is skipped, so the method in place beforehand stays.
void ManifestReader::ReadCompression() {
  if (!root_.Has("compression")) return;
  Node n = root_.Get("compression");
  if (!n.IsObject()) n.Fail("expected an object");
  for (const std::string& key : n.MemberNames()) {
    Node v = n.Member(key);
    if (v.IsNull()) continue;
    auto method = static_cast<Compression>(v.Choice(names::kCompression, 2));
    if (key == "records") {
      package_.defaultRecordCompression = method;
    } else if (key == "files") {
      // Records may be stored uncompressed, but file data may not, so kStored is accepted only for
      // the other keys.
      if (method == Compression::kStored) v.Fail("file data is always compressed: zlib or bzip2");
      fileCompression_ = method;
    } else {
      // A key that is neither "records" nor "files" must name a record kind; the error lists every
      // accepted key, built from the same table, so the list stays in step with kRecordKinds.
      auto it = names::kRecordKinds.find(key);
      if (it == names::kRecordKinds.end()) {
        std::string known = "records, files";
        for (const auto& kv : names::kRecordKinds) known += ", " + kv.first;
        n.Fail("unknown field '" + key + "' (known fields: " + known + ")");
      }
      package_.recordCompression[static_cast<uint16_t>(it->second)] = method;
    }
  }
}

// Starts from the font passed in, so any member the manifest leaves out keeps the caller's value:
// the dialog font from defaults::Header, or the title font from defaults::Title.
LogFont ManifestReader::ReadLogFont(const Node& n, LogFont f) const {
  n.Keys({"face", "height", "width", "escapement", "orientation", "weight", "italic", "underline", "strikeOut",
          "charSet", "outPrecision", "clipPrecision", "quality", "pitchAndFamily"});
  if (n.Has("face")) {
    f.face = n.Get("face").Text(*encoder_);
    // The limit applies to the face after it is encoded into the code page, so it counts bytes
    // rather than characters; a face whose characters take two bytes each reaches it sooner.
    if (f.face.size() >= logfont::kFaceNameSize) n.Get("face").Fail("a face name has at most 31 bytes");
  }
  if (n.Has("height")) f.height = n.Get("height").I32();
  if (n.Has("width")) f.width = n.Get("width").I32();
  if (n.Has("escapement")) f.escapement = n.Get("escapement").I32();
  if (n.Has("orientation")) f.orientation = n.Get("orientation").I32();
  // "normal" and "bold" stand for 400 and 700; a plain number is also accepted.
  if (n.Has("weight")) f.weight = static_cast<int32_t>(n.Get("weight").Choice({{"normal", 400}, {"bold", 700}}, 1000));
  if (n.Has("italic")) f.italic = n.Get("italic").Bool();
  if (n.Has("underline")) f.underline = n.Get("underline").Bool();
  if (n.Has("strikeOut")) f.strikeOut = n.Get("strikeOut").Bool();
  if (n.Has("charSet")) f.charSet = n.Get("charSet").U8();
  if (n.Has("outPrecision")) f.outPrecision = n.Get("outPrecision").U8();
  if (n.Has("clipPrecision")) f.clipPrecision = n.Get("clipPrecision").U8();
  if (n.Has("quality")) f.quality = n.Get("quality").U8();
  if (n.Has("pitchAndFamily")) f.pitchAndFamily = n.Get("pitchAndFamily").U8();
  return f;
}

// Every control needs "type", "id" and "rect"; style, exStyle and flags default to zero.
// "selectable" only ORs kSelectable into the flags, so it can add that bit to a numeric "flags"
// but never clears it.
std::vector<ControlRecord> ManifestReader::ReadControls(const Node& list) const {
  std::vector<ControlRecord> controls;
  for (size_t i = 0; i < list.Size(); ++i) {
    Node n = list.At(i);
    n.Keys({"type", "id", "style", "exStyle", "flags", "selectable", "rect", "fill"});
    ControlRecord c;
    c.type = static_cast<uint16_t>(n.Get("type").Choice(names::kControlTypes, 0xFFFF));
    c.id = n.Get("id").U16();
    if (n.Has("style")) c.style = n.Get("style").U32();
    if (n.Has("exStyle")) c.exStyle = n.Get("exStyle").U32();
    if (n.Has("flags")) c.flags = n.Get("flags").U32();
    if (n.BoolOr("selectable", false)) c.flags |= control::kSelectable;
    bool fill = n.BoolOr("fill", false);
    // With "fill" the rect holds only the top-left corner and right and bottom become
    // control::kFill. For example, {"rect": [10, 20], "fill": true} gives left 10, top 20 and
    // kFill for both edges; without "fill" the same two-element rect is rejected.
    Node rect = n.Get("rect");
    if (rect.Size() != (fill ? 2u : 4u))
      rect.Fail(fill ? "expected [left, top] for a control that fills the page" : "expected [left, top, right, bottom]");
    c.left = rect.At(0).I32();
    c.top = rect.At(1).I32();
    c.right = fill ? control::kFill : rect.At(2).I32();
    c.bottom = fill ? control::kFill : rect.At(3).I32();
    controls.push_back(c);
  }
  return controls;
}

// Overlays the manifest object onto p, so members it leaves out keep p's values. "controls" and
// "bannerControls" replace the earlier lists rather than extending them.
PageRecord ManifestReader::ReadPage(const Node& n, PageRecord p) const {
  n.Keys({"flags", "background", "textColour", "editBackground", "sidePanel", "banner", "controls",
          "bannerControls"});
  if (n.Has("flags")) p.flags = n.Get("flags").Flags(names::kPageFlags);
  if (n.Has("background")) p.background = n.Get("background").Colour();
  if (n.Has("textColour")) p.textColour = n.Get("textColour").Colour();
  if (n.Has("editBackground")) p.editBackground = n.Get("editBackground").Colour();
  if (n.Has("sidePanel")) {
    Node s = n.Get("sidePanel");
    s.Keys({"width", "colour", "picture"});
    if (s.Has("width")) p.sidePanelWidth = s.Get("width").I32();
    if (s.Has("colour")) p.sidePanelColour = s.Get("colour").Colour();
    if (s.Has("picture")) p.sidePanelPicture = s.Get("picture").U32();
  }
  if (n.Has("banner")) {
    Node b = n.Get("banner");
    b.Keys({"height", "colour", "textColour", "picture"});
    if (b.Has("height")) p.bannerHeight = b.Get("height").I32();
    if (b.Has("colour")) p.bannerColour = b.Get("colour").Colour();
    if (b.Has("textColour")) p.bannerTextColour = b.Get("textColour").Colour();
    if (b.Has("picture")) p.bannerPicture = b.Get("picture").U32();
  }
  if (n.Has("controls")) p.pageControls = ReadControls(n.Get("controls"));
  if (n.Has("bannerControls")) p.bannerControls = ReadControls(n.Get("bannerControls"));
  return p;
}

// The header starts from defaults sized by the number of languages, and the download check at the
// end walks every language's file list, so the languages must be read before this runs.
void ManifestReader::ReadHeader() {
  SetupHeader& h = package_.header;
  h = defaults::Header(package_.languages.size());
  if (root_.Has("display")) {
    Node d = root_.Get("display");
    d.Keys({"flags", "topColour", "bottomColour"});
    if (d.Has("flags")) h.displayFlags = d.Get("flags").Flags(names::kDisplayFlags);
    if (d.Has("topColour")) h.topColour = d.Get("topColour").Colour();
    if (d.Has("bottomColour")) h.bottomColour = d.Get("bottomColour").Colour();
  }
  if (root_.Has("wizard")) {
    Node w = root_.Get("wizard");
    w.Keys({"width", "height", "flags", "font", "buttonBar", "pages"});
    if (w.Has("width")) h.wizardWidth = w.Get("width").I32();
    if (w.Has("height")) h.wizardHeight = w.Get("height").I32();
    if (w.Has("flags")) h.frameFlags = w.Get("flags").Flags(names::kFrameFlags);
    if (w.Has("font")) h.dialogFont = ReadLogFont(w.Get("font"), h.dialogFont);
    if (w.Has("buttonBar")) {
      Node b = w.Get("buttonBar");
      b.Keys({"colour", "height", "controls"});
      if (b.Has("colour")) h.buttonBarColour = b.Get("colour").Colour();
      if (b.Has("height")) h.buttonBarHeight = b.Get("height").I32();
      if (b.Has("controls")) h.buttonBarControls = ReadControls(b.Get("controls"));
    }
    if (w.Has("pages")) {
      Node pages = w.Get("pages");
      for (const std::string& key : pages.MemberNames()) {
        // The page key itself is resolved through kPageTypes. It is wrapped in a temporary Node
        // whose path ends in the key, so an error points at the key rather than at its value.
        nlohmann::json keyJson = key;
        Node keyNode(keyJson, pages.path() + "." + key);
        uint32_t type = keyNode.Choice(names::kPageTypes, 0xFF);
        // Only page types below kPackagePageTypes (13) have records; type 13 is the built-in
        // closing page.
        if (type >= static_cast<uint32_t>(kPackagePageTypes))
          keyNode.Fail("page records exist for page types 0 to 12 (the closing page is built in)");
        Node page = pages.Member(key);
        // null drops the page record, including one the defaults supplied; an object is merged
        // onto the existing record, or onto a fresh PageRecord when there is none.
        if (page.IsNull())
          h.pages[type].reset();
        else
          h.pages[type] = ReadPage(page, h.pages[type].value_or(PageRecord()));
      }
    }
  }
  if (root_.Has("installedProductKey")) {
    Node k = root_.Get("installedProductKey");
    k.Keys({"root", "key"});
    h.installedRootKey = k.Get("root").Flags(names::kRootKeys);
    h.installedKey = k.Get("key").Text(*encoder_);
  }
  if (root_.Has("requiredPath")) h.requiredPath = root_.Get("requiredPath").Text(*encoder_);
  if (root_.Has("downloadPrefix")) h.downloadPrefix = root_.Get("downloadPrefix").Text(*encoder_);
  // Any entry flagged kDownload needs a prefix to fetch from. The check runs here because
  // downloadPrefix is known only now, after the file lists were already read; the error names the
  // first language found.
  for (size_t l = 0; l < package_.languages.size(); ++l)
    for (const FileEntry& e : package_.languages[l].files)
      if ((e.flags & entry_flag::kDownload) && !h.downloadPrefix)
        root_.Fail("language " + std::to_string(l) + " has files to download, but no 'downloadPrefix'");
}

void ManifestReader::ReadPictures() {
  if (root_.Has("pictures")) {
    Node list = root_.Get("pictures");
    // Element i becomes picture number i+1. A null element keeps its slot empty, so the numbers of
    // later pictures do not shift.
    for (size_t i = 0; i < list.Size(); ++i) {
      Node n = list.At(i);
      if (n.IsNull()) {
        package_.pictures.push_back(std::nullopt);
        continue;
      }
      const Source& s = sources_.Load(n);
      package_.pictures.push_back(PackedBitmapOf(s.content, "manifest " + n.path() + " (" + s.label + ")"));
    }
  }
  if (root_.Has("backgrounds")) {
    Node list = root_.Get("backgrounds");
    for (size_t i = 0; i < list.Size(); ++i) {
      Node n = list.At(i);
      Node source = n;
      // A background is either a source by itself or a wrapper object {source, width, height}. An
      // object with "base64", "text" or "path" is taken as a source directly.
      if (n.IsObject() && !n.Has("base64") && !n.Has("text") && !n.Has("path")) {
        n.Keys({"source", "width", "height"});
        source = n.Get("source");
      }
      const Source& s = sources_.Load(source);
      BackgroundPicture b;
      b.bmp = s.content;
      // Width and height come from the BMP's own header and are overridden only in the wrapper
      // form.
      BitmapInfo info = CheckBmpFile(b.bmp, "manifest " + source.path() + " (" + s.label + ")");
      b.width = info.width;
      b.height = info.height;
      if (n.IsObject() && n.Has("source")) {
        if (n.Has("width")) b.width = n.Get("width").I32();
        if (n.Has("height")) b.height = n.Get("height").I32();
      }
      package_.backgrounds.push_back(std::move(b));
    }
  }
}

// The title text defaults to the product name encoded into the shared code page. A "title" object,
// even one holding only "text", also sets titleStyle from defaults::Title; without "title" the
// style stays absent.
void ManifestReader::ReadTitle() {
  package_.titleText = encoder_->Encode(product_, "manifest product");
  if (!root_.Has("title")) return;
  Node t = root_.Get("title");
  t.Keys({"text", "shadowColour", "textColour", "align", "font"});
  if (t.Has("text")) package_.titleText = t.Get("text").Text(*encoder_);
  TitleStyle s = defaults::Title();
  if (t.Has("shadowColour")) s.shadowColour = t.Get("shadowColour").Colour();
  if (t.Has("textColour")) s.textColour = t.Get("textColour").Colour();
  if (t.Has("align")) s.alignment = t.Get("align").Flags({{"left", 0}, {"right", 1}});
  if (t.Has("font")) s.font = ReadLogFont(t.Get("font"), s.font);
  package_.titleStyle = s;
}

void ManifestReader::ReadPreview() {
  if (!root_.Has("preview")) return;
  Node p = root_.Get("preview");
  p.Keys({"page", "language"});
  Preview pv;
  if (p.Has("page")) {
    // A copy of the shared table gets the extra name "all", so kPageTypes itself is left
    // unchanged.
    FlagNames pages = names::kPageTypes;
    pages["all"] = preview::kWholeSequence;
    pv.page = static_cast<uint16_t>(p.Get("page").Choice(pages, 0xFFFF));
  }
  if (p.Has("language")) {
    pv.language = p.Get("language").U16();
    // The language index is checked against the languages already read, so ReadLanguages must come
    // first.
    if (pv.language >= package_.languages.size())
      p.Get("language").Fail("there are only " + std::to_string(package_.languages.size()) + " languages");
  }
  package_.preview = pv;
}

// The setup file's own icon and version resource. Any of the fields brands it; without them the
// stub's resources stay as they are.
void ManifestReader::ReadBranding() {
  static const char* const kFields[] = {"setupIcon", "publisher", "version", "description", "copyright"};
  bool any = false;
  for (const char* field : kFields) any = any || root_.Has(field);
  if (!any) return;
  Branding b;
  b.productName = product_;
  // These texts are kept as the manifest's UTF-8 strings, unlike the other texts, which are
  // encoded into the code page. An embedded U+0000 is refused.
  auto text = [&](const char* field, std::optional<std::string>* out) {
    if (!root_.Has(field)) return;
    Node n = root_.Get(field);
    *out = n.String();
    if ((*out)->find('\0') != std::string::npos) n.Fail("a text cannot contain U+0000");
  };
  text("publisher", &b.publisher);
  text("version", &b.version);
  text("description", &b.description);
  text("copyright", &b.copyright);
  if (b.version) {
    std::string why;
    // The version text must split into the four numbers of the version resource; the parser's
    // reason is appended to the error.
    if (!ParseVersionNumbers(*b.version, b.versionNumbers, &why))
      root_.Get("version").Fail("'" + *b.version + "' is no version number major.minor.release.build for the setup file's version resource: " + why);
  }
  if (root_.Has("setupIcon")) {
    Node n = root_.Get("setupIcon");
    const Source& s = sources_.Load(n);
    // The icon is parsed only to validate it; its errors are reported at the manifest node with
    // the source's label, and the raw file content is what gets stored.
    try {
      ReadIconFile(s.content);
    } catch (const BuildError& e) {
      n.Fail(s.label + ": " + e.what());
    }
    b.icon = s.content;
  }
  package_.branding = std::move(b);
}

}  // namespace builder
