/*
 * Reads fixed-size integers, NUL-terminated texts and raw runs from a record's content. Need
 * checks each read first against the bytes left, so a short record throws Damage naming the field
 * and offset instead of being read past its end. TextAt starts a Reader at a stored offset to
 * fetch a text from elsewhere in the same content.
 */
#include "inspect_reader.h"

#include <string.h>

#include "inspect_output.h"
#include "string_bytes.h"

namespace inspect {

void Reader::Need(size_t n, const char* field) const {
  if (n > left())
    throw Damage(Fmt("the %s at offset %zu needs %zu byte(s), only %zu remain", field, pos_, n, left()));
}

uint8_t Reader::U8(const char* field) {
  Need(1, field);
  return static_cast<uint8_t>(data_[pos_++]);
}

uint16_t Reader::U16(const char* field) {
  Need(2, field);
  uint16_t v = ReadU16(data_, pos_);
  pos_ += 2;
  return v;
}

uint32_t Reader::U32(const char* field) {
  Need(4, field);
  uint32_t v = ReadU32(data_, pos_);
  pos_ += 4;
  return v;
}

std::string Reader::Text(const char* field) {
  if (AtEnd()) throw Damage(Fmt("the %s at offset %zu lies at the end of the data", field, pos_));
  // The search covers only the bytes left, so a text whose NUL is missing from the content is
  // refused.
  const void* nul = memchr(data_.data() + pos_, 0, left());
  if (!nul)
    throw Damage(Fmt("the %s at offset %zu does not end before the end of the data (%zu bytes)", field, pos_,
                     data_.size()));
  size_t end = static_cast<size_t>(static_cast<const char*>(nul) - data_.data());
  std::string text = data_.substr(pos_, end - pos_);
  // The position skips the NUL, so the next read starts after it.
  pos_ = end + 1;
  return text;
}

std::string Reader::Raw(size_t n, const char* field) {
  Need(n, field);
  std::string bytes = data_.substr(pos_, n);
  pos_ += n;
  return bytes;
}

std::optional<std::string> TextAt(const std::string& data, uint32_t offset, const char* field) {
  // Offset 0 means the text is absent, not a text at the start of the content.
  if (offset == 0) return std::nullopt;
  if (offset >= data.size())
    throw Damage(Fmt("the %s points to offset %u, outside the %zu bytes of its record", field, offset, data.size()));
  Reader r(data, offset);
  return r.Text(field);
}

}  // namespace inspect
