// Conversion of the manifest's UTF-8 texts into the 8-bit code page a package stores.
#pragma once
#include <memory>
#include <string>

namespace builder {

class TextEncoder {
 public:
  // codePage: an iconv name such as "WINDOWS-1252" or "CP1251". Throws BuildError when the
  // system does not know it.
  explicit TextEncoder(const std::string& codePage);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  // The text in the code page. Throws BuildError naming `where` and the first character that
  // the code page cannot represent (or a NUL, which would end the text early).
  std::string Encode(const std::string& utf8, const std::string& where) const;
  const std::string& codePage() const { return codePage_; }

 private:
  std::string codePage_;
  void* handle_;
};

}  // namespace builder
