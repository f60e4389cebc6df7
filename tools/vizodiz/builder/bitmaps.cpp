#include "builder/bitmaps.h"

#include <cstdlib>

#include "builder/builder.h"
#include "builder/layouts.h"

namespace builder {

static uint32_t Le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

static uint16_t Le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

BitmapInfo CheckPackedBitmap(const std::string& dib, const std::string& what) {
  auto fail = [&](const std::string& why) -> BitmapInfo { throw BuildError(what + ": " + why); };
  if (dib.size() < bitmap::kInfoHeaderSize) return fail("too short for a bitmap header");
  if (Le32(dib, 0) != bitmap::kInfoHeaderSize)
    return fail("the bitmap header must be a 40-byte BITMAPINFOHEADER");
  BitmapInfo info;
  info.width = static_cast<int32_t>(Le32(dib, 4));
  int32_t height = static_cast<int32_t>(Le32(dib, 8));
  uint16_t planes = Le16(dib, 12);
  info.bitCount = Le16(dib, 14);
  uint32_t compression = Le32(dib, 16);
  uint32_t coloursUsed = Le32(dib, 32);
  if (planes != 1) return fail("the bitmap must have one plane");
  uint16_t b = info.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
    return fail("unsupported bit count " + std::to_string(b));
  if (compression != 0) return fail("only uncompressed (BI_RGB) bitmaps can be drawn");
  if (info.width <= 0 || height == 0 || height == INT32_MIN || info.width > 65535)
    return fail("bad bitmap size");
  info.height = std::abs(height);
  if (info.height > 65535) return fail("bad bitmap size");
  uint64_t table = coloursUsed ? coloursUsed : (b <= 8 ? (1u << b) : 0);
  if (b <= 8 && table > (1u << b)) return fail("the colour table is larger than the bit count allows");
  if (table > 0x10000) return fail("bad colour table size");
  uint64_t rowBytes = (static_cast<uint64_t>(info.width) * b + 31) / 32 * 4;
  info.rowsOffset = static_cast<uint32_t>(bitmap::kInfoHeaderSize + table * 4);
  uint64_t needed = bitmap::kInfoHeaderSize + table * 4 + rowBytes * static_cast<uint64_t>(info.height);
  if (dib.size() < needed)
    return fail("the bitmap is cut short (" + std::to_string(dib.size()) + " bytes, " +
                std::to_string(needed) + " needed)");
  return info;
}

BitmapInfo CheckBmpFile(const std::string& bmp, const std::string& what) {
  if (bmp.size() < bitmap::kFileHeaderSize || bmp[0] != 'B' || bmp[1] != 'M')
    throw BuildError(what + ": not a BMP file");
  BitmapInfo info = CheckPackedBitmap(bmp.substr(bitmap::kFileHeaderSize), what);
  // The installer draws the rows that follow the colour table, whatever the header says.
  if (Le32(bmp, 10) != bitmap::kFileHeaderSize + info.rowsOffset)
    throw BuildError(what + ": the pixel rows must follow the colour table directly");
  return info;
}

std::string PackedBitmapOf(const std::string& bmp, const std::string& what) {
  CheckBmpFile(bmp, what);
  return bmp.substr(bitmap::kFileHeaderSize);
}

}  // namespace builder
