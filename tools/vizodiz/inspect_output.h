// The text that `vizodiz info` prints: sections, indented lines and name/value fields, and
// the problems found on the way, which are counted so the command can fail on them.
#pragma once
#include <stdint.h>

#include <string>

namespace inspect {

class Report {
 public:
  // A top-level section: an empty line, then the title; its lines are indented once.
  void Section(const std::string& title);
  void Line(const std::string& text);
  // "name  value", the values of neighbouring fields starting in one column.
  void Field(const std::string& name, const std::string& value);
  // Something damaged or missing: printed as "DAMAGED: what" and counted.
  void Problem(const std::string& what);

  // Lines written while an Indent lives are indented one more step.
  class Indent {
   public:
    explicit Indent(Report& r) : r_(r) { ++r_.depth_; }
    ~Indent() { --r_.depth_; }
    Indent(const Indent&) = delete;
    Indent& operator=(const Indent&) = delete;

   private:
    Report& r_;
  };

  const std::string& text() const { return text_; }
  int problems() const { return problems_; }

 private:
  std::string text_;
  int depth_ = 0;
  int problems_ = 0;
};

// printf-style formatting into a string.
std::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A text from the package, quoted, with control characters, quotes and bytes above 0x7E
// written as escapes (the package does not say which code page its texts use). Backslashes
// stay as they are: most of them separate the parts of Windows paths.
std::string Quote(const std::string& text);
// The same without the quotes, for paths shown after a root key.
std::string Plain(const std::string& text);
// An optional text field: quoted, or "(none)".
std::string QuoteOr(const std::string* text);
// Raw bytes as hexadecimal pairs separated by spaces.
std::string HexBytes(const std::string& bytes);
// A COLORREF (0x00BBGGRR) as #RRGGBB; -1 as the given default; other values as hexadecimal.
std::string Colour(uint32_t colorref, const char* defaultName = "system default");
std::string Hex32(uint32_t value);

}  // namespace inspect
