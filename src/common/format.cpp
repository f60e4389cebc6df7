/*
 * Fills a package text's single placeholder by copying the format character by character through a
 * capacity-bound writer; numbers are turned into digits first and go through the same fill.
 */
#include "common/format.h"

#include <string.h>

void DecimalText(char* buffer, int32_t number) {
  char digits[12];
  int n = 0;
  // Negating in unsigned arithmetic keeps INT32_MIN: 0u - 0x80000000 is 2147483648.
  uint32_t v = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  char* out = buffer;
  if (number < 0) *out++ = '-';
  while (n) *out++ = digits[--n];
  *out = 0;
}

static void Fill(char* destination, size_t capacity, const char* format, char placeholder, const char* value) {
  if (capacity == 0) return;
  size_t n = 0;
  bool replaced = false;
  auto put = [&](char c) {
    // Keeps one byte for the terminator: with capacity 4 at most three characters are stored and
    // the rest are dropped.
    if (n + 1 < capacity) destination[n++] = c;
  };
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else if (!replaced && p[0] == '%' && p[1] == placeholder) {
      for (const char* v = value; *v; ++v) put(*v);
      replaced = true;
      ++p;
    } else {
      put(*p);
    }
  }
  destination[n] = 0;
}

void FormatWithText(char* destination, size_t capacity, const char* format, const char* text) {
  Fill(destination, capacity, format, 's', text ? text : "");
}

void FormatWithNumber(char* destination, size_t capacity, const char* format, int32_t number) {
  char digits[12];
  DecimalText(digits, number);
  Fill(destination, capacity, format, 'd', digits);
}
