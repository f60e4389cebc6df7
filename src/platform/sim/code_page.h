// The installer's texts are ANSI, in the Western code page (Windows-1252): conversions to the
// UTF-8 of events and from the UTF-16LE of Unicode files.
#pragma once
#include <string>

namespace sim {

// Each byte as its Windows-1252 character in UTF-8; the five bytes the code page leaves
// undefined become U+FFFD.
std::string Utf8FromAnsi(const std::string& text);

// UTF-16LE bytes (an odd last byte is dropped) as Windows-1252 text: each character the code
// page has becomes its byte, every other one '?', as WideCharToMultiByte does by default.
std::string AnsiFromUtf16Le(const std::string& bytes);

}  // namespace sim
