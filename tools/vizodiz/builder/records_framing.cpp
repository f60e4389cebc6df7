// Record framing: header and (optionally compressed) payload.
#include "builder/builder.h"
#include "builder/bytes.h"
#include "builder/compression.h"
#include "builder/records.h"

namespace builder {

std::string RecordHeader(uint16_t type, uint16_t flags, uint32_t length) {
  ByteWriter w;
  w.U16(type);
  w.U16(flags);
  w.U32(length);
  return w.Take();
}

// The header's length is the payload's size after EncodePayload, which may be compressed. The
// kRecordCompressed flag is set for every method except kStored, and the size must fit in the u32
// length field.
std::string EncodeRecord(uint16_t type, Compression method, const std::string& content) {
  std::string payload = EncodePayload(method, content);
  if (payload.size() > 0xFFFFFFFFu) throw BuildError("record " + std::to_string(type) + " is larger than 4 GB");
  uint16_t flags = method == Compression::kStored ? 0 : kRecordCompressed;
  return RecordHeader(type, flags, static_cast<uint32_t>(payload.size())) + payload;
}

}  // namespace builder
