// Small helpers for the tests of `vizodiz info`'s decoders: contents are written byte by byte
// here, not by the package builder, so that the decoders are checked against the layout itself.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "inspect_output.h"
#include "package/package_bytes.h"

namespace inspect_test {

// A NUL-terminated text.
inline void PutText(Bytes& b, const std::string& text) {
  b += text;
  b.push_back('\0');
}

// The scrambling of a list, done here on its own: byte i XOR low byte of (i + constant).
inline Bytes Scrambled(Bytes b, uint8_t constant) {
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(static_cast<uint8_t>(b[i]) ^ ((i + constant) & 0xFF));
  return b;
}

inline ::testing::AssertionResult Shows(const inspect::Report& r, const std::string& part) {
  if (r.text().find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing \"" << part << "\" in:\n" << r.text();
}

}  // namespace inspect_test
