/*
 * Implements the out-of-line ByteWriter members: multi-byte values go through the string_bytes
 * helpers, a u64 is written as its low 32-bit half and then its high half, and Offset refuses any
 * size that a u32 cannot hold.
 */
#include "builder/bytes.h"

#include "builder/builder.h"
#include "string_bytes.h"

namespace builder {

void ByteWriter::U16(uint16_t v) { AppendU16(data_, v); }

void ByteWriter::U32(uint32_t v) { AppendU32(data_, v); }

void ByteWriter::U64(uint64_t v) {
  // Writing the low half first keeps the u64 in the same little-endian order as the u16 and u32
  // fields.
  U32(static_cast<uint32_t>(v));
  U32(static_cast<uint32_t>(v >> 32));
}

void ByteWriter::Text(const std::string& text) {
  data_ += text;
  data_.push_back('\0');
}

void ByteWriter::PutU16(size_t at, uint16_t v) { WriteU16(data_, at, v); }

void ByteWriter::PutU32(size_t at, uint32_t v) { WriteU32(data_, at, v); }

uint32_t ByteWriter::Offset() const {
  if (data_.size() > 0xFFFFFFFFu) throw BuildError("a record grew beyond 4 GB");
  return static_cast<uint32_t>(data_.size());
}

}  // namespace builder
