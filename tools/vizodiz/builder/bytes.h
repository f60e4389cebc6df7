// A growing little-endian byte buffer with fields that can be filled in later.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

namespace builder {

class ByteWriter {
 public:
  void U8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v);
  void U32(uint32_t v);
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U64(uint64_t v);
  void Raw(const std::string& bytes) { data_ += bytes; }
  void Zeros(size_t n) { data_.append(n, '\0'); }
  void Text(const std::string& text);  // with its terminating NUL
  // Zeros up to the next multiple of four.
  void Align4() { Zeros((4 - data_.size() % 4) % 4); }

  // Overwrites an earlier field.
  void PutU16(size_t at, uint16_t v);
  void PutU32(size_t at, uint32_t v);

  size_t Size() const { return data_.size(); }
  // The current size as a u32 offset; throws when the record grew beyond 4 GB.
  uint32_t Offset() const;
  const std::string& Data() const { return data_; }
  std::string Take() { return std::move(data_); }

 private:
  std::string data_;
};

}  // namespace builder
