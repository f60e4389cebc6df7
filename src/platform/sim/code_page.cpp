/*
 * Converts between single-byte Windows-1252 text and Unicode. Bytes below 0x80 and from 0xA0 up
 * equal their code points, while 0x80–0x9F go through one 32-entry table that both directions
 * share.
 */
#include "platform/sim/code_page.h"

#include <stdint.h>

namespace sim {

namespace {

// Windows-1252's characters 0x80 to 0x9F; 0 where the code page has none.
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string Utf8FromAnsi(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    uint32_t u = c < 0x80 ? c : c < 0xA0 ? kHigh[c - 0x80] : c;
    // A zero table entry for a nonzero byte marks a byte the code page leaves undefined; NUL
    // itself stays 0.
    if (u == 0 && c != 0) u = 0xFFFD;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

std::string AnsiFromUtf16Le(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size() / 2);
  // The bound i + 1 < size drops an odd last byte.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint16_t u = static_cast<uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    char c = '?';
    // Code points 0x80–0x9F are excluded because those bytes stand for the table's characters, so
    // they are found by the search below or become '?'.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      c = static_cast<char>(u);
    } else {
      for (int k = 0; k < 32; ++k)
        if (kHigh[k] != 0 && kHigh[k] == u) c = static_cast<char>(0x80 + k);
    }
    out += c;
  }
  return out;
}

}  // namespace sim
