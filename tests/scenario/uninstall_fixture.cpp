#include "scenario/uninstall_fixture.h"

#include <cstdint>

#include "package/format.h"

std::string UninstallerImage() {
  std::string image(0x200, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[pe_image::kNewHeaderOffset] = 0x40;
  image.replace(0x40, 4, std::string("PE\0\0", 4));
  image[0x44 + pe_image::kSectionCount] = 1;
  image[0x44 + pe_image::kOptionalHeaderSize] = 0x10;  // an optional header of 16 bytes
  const size_t section = 0x40 + 4 + pe_image::kFileHeaderSize + 0x10;
  image[section + pe_image::kRawDataSize + 1] = 0x01;     // 0x100 bytes
  image[section + pe_image::kRawDataPointer + 1] = 0x01;  // at 0x100
  for (size_t i = 0x100; i < 0x200; ++i) image[i] = static_cast<char>(0x7F);  // terminator-like bytes
  return image;
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}
