// Little-endian numbers in byte buffers, and bounds checks for offsets read from a package.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <string.h>

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// True when [offset, offset + length) lies inside a buffer of size bytes.
inline bool RangeWithin(uint32_t size, uint32_t offset, uint32_t length) {
  return offset <= size && length <= size - offset;
}

// True when a NUL-terminated text starts at offset and ends inside the buffer.
inline bool TextWithin(const uint8_t* data, uint32_t size, uint32_t offset) {
  return offset < size && memchr(data + offset, 0, size - offset) != nullptr;
}
