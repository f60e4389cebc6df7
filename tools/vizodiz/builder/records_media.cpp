// Picture table, screen sizes, title text and style, preview record.
#include "builder/builder.h"
#include "builder/bytes.h"
#include "package/format.h"
#include "builder/records.h"

namespace builder {

// Writes a count, then a zeroed slot for every picture, then each present picture on a 4-byte
// boundary. The picture's offset from the start of the content goes into slot i. An absent picture
// keeps 0 in its slot.
std::string EncodePictureTable(const std::vector<std::optional<std::string>>& pictures) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(pictures.size()));
  w.Zeros(picture_table::kSlotSize * pictures.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i]) continue;
    w.Align4();
    w.PutU32(picture_table::kSlots + picture_table::kSlotSize * i, w.Offset());
    w.Raw(*pictures[i]);
  }
  return w.Take();
}

// A count, then one signed width/height pair for each background.
std::string EncodeScreenSizes(const std::vector<BackgroundPicture>& backgrounds) {
  ByteWriter w;
  w.U32(static_cast<uint32_t>(backgrounds.size()));
  for (const BackgroundPicture& b : backgrounds) {
    w.I32(b.width);
    w.I32(b.height);
  }
  return w.Take();
}

std::string EncodeTitleText(const std::string& title) {
  ByteWriter w;
  w.Text(title);
  return w.Take();
}

std::string EncodeTitleStyle(const TitleStyle& s) {
  ByteWriter w;
  w.U32(s.shadowColour);
  w.U32(s.textColour);
  w.U32(s.alignment);
  // The font record follows the three u32 fields directly.
  w.Raw(EncodeLogFont(s.font));
  return w.Take();
}

std::string EncodePreview(const Preview& p) {
  ByteWriter w;
  w.U16(p.page);
  w.U16(p.language);
  return w.Take();
}

}  // namespace builder
