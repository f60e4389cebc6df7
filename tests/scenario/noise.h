// Test data that does not compress, so that a file's data take about its size in the package
// (and fill continuation volumes as they are).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

inline std::string Noise(size_t size, uint32_t seed) {
  std::string out(size, '\0');
  for (char& c : out) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return out;
}
