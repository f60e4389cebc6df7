// Pictures: BMP files from the manifest, checked so that the installer's drawing code finds
// a complete uncompressed bitmap where the package says one is.
#pragma once
#include <stdint.h>

#include <string>

namespace builder {

struct BitmapInfo {
  int32_t width = 0, height = 0;  // height as drawn (positive)
  uint16_t bitCount = 0;
  uint32_t rowsOffset = 0;  // from the start of the packed bitmap
};

// Checks a packed bitmap (BITMAPINFOHEADER of 40 bytes, colour table, rows; BI_RGB only) and
// returns its size. Throws BuildError naming `what` when it is not one or is cut short.
BitmapInfo CheckPackedBitmap(const std::string& dib, const std::string& what);

// Checks a BMP file ("BM", 14-byte file header, then a packed bitmap).
BitmapInfo CheckBmpFile(const std::string& bmp, const std::string& what);

// The packed bitmap inside a BMP file.
std::string PackedBitmapOf(const std::string& bmp, const std::string& what);

}  // namespace builder
