// Reading a record's content field by field. Every read is checked against the content's
// size first; a read that does not fit throws Damage, which says what did not fit and where,
// so each decoder reports the damaged entry instead of reading past the record.
#pragma once
#include <stdint.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace inspect {

class Damage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Reader {
 public:
  explicit Reader(const std::string& data, size_t position = 0) : data_(data), pos_(position) {}

  size_t position() const { return pos_; }
  size_t left() const { return pos_ <= data_.size() ? data_.size() - pos_ : 0; }
  bool AtEnd() const { return left() == 0; }

  uint8_t U8(const char* field);
  uint16_t U16(const char* field);
  uint32_t U32(const char* field);
  int32_t I32(const char* field) { return static_cast<int32_t>(U32(field)); }
  // A NUL-terminated text; the NUL must lie inside the content.
  std::string Text(const char* field);
  std::string Raw(size_t n, const char* field);
  void Skip(size_t n, const char* field) { Need(n, field), pos_ += n; }

 private:
  void Need(size_t n, const char* field) const;
  const std::string& data_;
  size_t pos_;
};

// The NUL-terminated text at a u32 offset stored in a field; offset 0 means absent. Throws
// Damage when the text does not start and end inside the content.
std::optional<std::string> TextAt(const std::string& data, uint32_t offset, const char* field);

}  // namespace inspect
