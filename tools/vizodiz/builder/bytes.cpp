#include "builder/bytes.h"

#include "builder/builder.h"

namespace builder {

void ByteWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v));
  U8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v));
  U16(static_cast<uint16_t>(v >> 16));
}

void ByteWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::Text(const std::string& text) {
  data_ += text;
  data_.push_back('\0');
}

void ByteWriter::PutU16(size_t at, uint16_t v) {
  data_.at(at) = static_cast<char>(v);
  data_.at(at + 1) = static_cast<char>(v >> 8);
}

void ByteWriter::PutU32(size_t at, uint32_t v) {
  PutU16(at, static_cast<uint16_t>(v));
  PutU16(at + 2, static_cast<uint16_t>(v >> 16));
}

uint32_t ByteWriter::Offset() const {
  if (data_.size() > 0xFFFFFFFFu) throw BuildError("a record grew beyond 4 GB");
  return static_cast<uint32_t>(data_.size());
}

}  // namespace builder
