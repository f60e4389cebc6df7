/*
 * Builds the indented text of a report and turns numbers, texts and bytes into printable strings
 * for it. Line prefixes two spaces per depth step. Field and Problem both go through Line, so
 * every line gets the current indentation. Section prints its title at depth zero and then sets
 * depth one for the lines after it. Indent objects raise the depth for as long as they live.
 */
#include "inspect_output.h"

#include <stdarg.h>
#include <stdio.h>

namespace inspect {

namespace {
constexpr int kFieldWidth = 26;
}

void Report::Section(const std::string& title) {
  depth_ = 0;
  if (!text_.empty()) text_ += '\n';
  Line(title);
  depth_ = 1;
}

void Report::Line(const std::string& text) {
  text_.append(2 * depth_, ' ');
  text_ += text;
  text_ += '\n';
}

void Report::Field(const std::string& name, const std::string& value) {
  std::string line = name;
  // A name of kFieldWidth characters or more gets a single space, so it never runs into its value.
  // For example, "file size" (9 characters) gets 17 spaces, so its value starts in column 26.
  if (line.size() < kFieldWidth) line.append(kFieldWidth - line.size(), ' ');
  else line += ' ';
  Line(line + value);
}

void Report::Problem(const std::string& what) {
  ++problems_;
  Line("DAMAGED: " + what);
}

std::string Fmt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // This first pass only measures: with a null buffer of size 0, vsnprintf returns the length it
  // needs. It uses the copy because a va_list cannot be read twice.
  int n = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // The extra byte is room for the NUL that vsnprintf writes; the resize below drops it again.
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(&out[0], out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

std::string Plain(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      default:
        if (c < 0x20 || c > 0x7E) out += Fmt("\\x%02X", c);
        else out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Quote(const std::string& text) { return "\"" + Plain(text) + "\""; }

std::string QuoteOr(const std::string* text) { return text ? Quote(*text) : "(none)"; }

std::string HexBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += Fmt("%02X", c);
  }
  return out;
}

std::string Colour(uint32_t c, const char* defaultName) {
  if (c == 0xFFFFFFFF) return defaultName;
  if (c >> 24) return Fmt("0x%08X (not a colour)", c);
  // A COLORREF keeps red in its low byte, so 0x00336699 prints as #996633.
  return Fmt("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

std::string Hex32(uint32_t value) { return Fmt("0x%08X", value); }

}  // namespace inspect
