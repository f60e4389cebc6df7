// Little-endian numbers in std::string byte buffers: forms of common/bytes.h for the tools,
// which forward to it. A field that does not lie inside its bytes throws std::out_of_range.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <stdexcept>
#include <string>

#include "common/bytes.h"

// The n bytes at offset at, checked to lie inside bytes.
inline const uint8_t* FieldAt(const std::string& bytes, size_t at, size_t n) {
  if (at > bytes.size() || bytes.size() - at < n)
    throw std::out_of_range("a field at offset " + std::to_string(at) + " runs past the end of its " +
                            std::to_string(bytes.size()) + " bytes");
  return reinterpret_cast<const uint8_t*>(bytes.data()) + at;
}
inline uint8_t* FieldAt(std::string& bytes, size_t at, size_t n) {
  return const_cast<uint8_t*>(FieldAt(static_cast<const std::string&>(bytes), at, n));
}

inline uint16_t ReadU16(const std::string& bytes, size_t at) { return ReadU16(FieldAt(bytes, at, 2)); }
inline uint32_t ReadU32(const std::string& bytes, size_t at) { return ReadU32(FieldAt(bytes, at, 4)); }
inline void WriteU16(std::string& bytes, size_t at, uint16_t v) { WriteU16(FieldAt(bytes, at, 2), v); }
inline void WriteU32(std::string& bytes, size_t at, uint32_t v) { WriteU32(FieldAt(bytes, at, 4), v); }

// Appends a number at the end of bytes.
inline void AppendU16(std::string& bytes, uint16_t v) {
  bytes.append(2, '\0');
  WriteU16(bytes, bytes.size() - 2, v);
}
inline void AppendU32(std::string& bytes, uint32_t v) {
  bytes.append(4, '\0');
  WriteU32(bytes, bytes.size() - 4, v);
}
