/*
 * Checks bitmap data that the installer will draw and pulls out the part it needs.
 * CheckPackedBitmap reads the 40-byte header and checks plane count, bit count, compression and
 * dimensions, then works out the colour table size and confirms the buffer holds every row.
 * CheckBmpFile checks the 14-byte "BM" file header, runs the packed check on the bytes that
 * follow, and requires the file's pixel offset to point just past the colour table. PackedBitmapOf
 * runs that check and returns the bytes without the file header. Each failure throws BuildError
 * prefixed with the caller's `what`.
 */
#include "builder/bitmaps.h"

#include <cstdlib>

#include "builder/builder.h"
#include "package/format.h"
#include "string_bytes.h"

namespace builder {

BitmapInfo CheckPackedBitmap(const std::string& dib, const std::string& what) {
  // fail always throws; its BitmapInfo return type only lets the `return fail(...)` lines compile.
  auto fail = [&](const std::string& why) -> BitmapInfo { throw BuildError(what + ": " + why); };
  if (dib.size() < bitmap::kInfoHeaderSize) return fail("too short for a bitmap header");
  if (ReadU32(dib, bitmap::kInfoSize) != bitmap::kInfoHeaderSize)
    return fail("the bitmap header must be a 40-byte BITMAPINFOHEADER");
  BitmapInfo info;
  info.width = static_cast<int32_t>(ReadU32(dib, bitmap::kInfoWidth));
  int32_t height = static_cast<int32_t>(ReadU32(dib, bitmap::kInfoHeight));
  uint16_t planes = ReadU16(dib, bitmap::kInfoPlanes);
  info.bitCount = ReadU16(dib, bitmap::kInfoBitCount);
  uint32_t compression = ReadU32(dib, bitmap::kInfoCompression);
  uint32_t coloursUsed = ReadU32(dib, bitmap::kInfoColoursUsed);
  if (planes != 1) return fail("the bitmap must have one plane");
  uint16_t b = info.bitCount;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
    return fail("unsupported bit count " + std::to_string(b));
  if (compression != 0) return fail("only uncompressed (BI_RGB) bitmaps can be drawn");
  // INT32_MIN is refused because std::abs of it overflows. A negative height (top-down rows) is
  // otherwise accepted and stored as positive.
  if (info.width <= 0 || height == 0 || height == INT32_MIN || info.width > 65535)
    return fail("bad bitmap size");
  info.height = std::abs(height);
  if (info.height > 65535) return fail("bad bitmap size");
  // A zero coloursUsed means a full table for 8 bits or fewer (8 bits gives 256 entries) and no
  // table for 16, 24 or 32 bits.
  uint64_t table = coloursUsed ? coloursUsed : (b <= 8 ? (1u << b) : 0);
  if (b <= 8 && table > (1u << b)) return fail("the colour table is larger than the bit count allows");
  // Bounds the table so that the offset and size sums below stay small.
  if (table > 0x10000) return fail("bad colour table size");
  // Rows are padded to 4 bytes: a 10-pixel row at 24 bits is 240 bits, and (240 + 31) / 32 * 4
  // gives 32 bytes, 30 of them pixels and 2 padding.
  uint64_t rowBytes = (static_cast<uint64_t>(info.width) * b + 31) / 32 * 4;
  info.rowsOffset = static_cast<uint32_t>(bitmap::kInfoHeaderSize + table * bitmap::kColourSize);
  // Computed in 64 bits; since width and height are at most 65535, the product cannot overflow.
  uint64_t needed = bitmap::kInfoHeaderSize + table * bitmap::kColourSize + rowBytes * static_cast<uint64_t>(info.height);
  if (dib.size() < needed)
    return fail("the bitmap is cut short (" + std::to_string(dib.size()) + " bytes, " +
                std::to_string(needed) + " needed)");
  return info;
}

BitmapInfo CheckBmpFile(const std::string& bmp, const std::string& what) {
  if (bmp.size() < bitmap::kFileHeaderSize || bmp[0] != 'B' || bmp[1] != 'M')
    throw BuildError(what + ": not a BMP file");
  // The packed bitmap starts after the 14-byte file header, so its rowsOffset must be shifted by
  // that header size before it is compared with the file's offset.
  BitmapInfo info = CheckPackedBitmap(bmp.substr(bitmap::kFileHeaderSize), what);
  // The installer draws the rows that follow the colour table, whatever the header says.
  if (ReadU32(bmp, bitmap::kFileBitsOffset) != bitmap::kFileHeaderSize + info.rowsOffset)
    throw BuildError(what + ": the pixel rows must follow the colour table directly");
  return info;
}

std::string PackedBitmapOf(const std::string& bmp, const std::string& what) {
  // Called only for its throw; the returned info is not needed.
  CheckBmpFile(bmp, what);
  return bmp.substr(bitmap::kFileHeaderSize);
}

}  // namespace builder
