// Filling the one placeholder of a package text. Package texts are data, not format strings:
// only the placeholder named is replaced (the first one), "%%" gives "%", and every other
// character, other % sequences included, is copied as it stands. The result is cut to the
// destination's capacity and always terminated.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Replaces the first "%s" by text.
void FormatWithText(char* destination, size_t capacity, const char* format, const char* text);
// Replaces the first "%d" by the decimal number.
void FormatWithNumber(char* destination, size_t capacity, const char* format, int32_t number);
// The decimal digits of number (with a '-' when negative) into buffer of at least 12 bytes.
void DecimalText(char* buffer, int32_t number);
