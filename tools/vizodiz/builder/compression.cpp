/*
 * Turns content into the package's compressed forms. Zlib and Bzip2 each compress a whole buffer
 * in one call at their highest level, and CompressStream picks between them by method.
 * EncodeFileData and EncodePayload then wrap that stream, either behind a single method byte or
 * inside the size-and-method envelope. A failed compression or an input that is too large becomes
 * a BuildError.
 */
#include "builder/compression.h"

#include <bzlib.h>
#include <zlib.h>

#include "builder/builder.h"
#include "builder/bytes.h"

namespace builder {

static std::string Zlib(const std::string& content) {
  // compressBound gives the worst-case output size, so compress2 cannot run out of room. On
  // return, size holds the real length, which is used to trim the buffer.
  uLongf size = compressBound(static_cast<uLong>(content.size()));
  std::string out(size, '\0');
  int rc = compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                     reinterpret_cast<const Bytef*>(content.data()), static_cast<uLong>(content.size()),
                     Z_BEST_COMPRESSION);
  if (rc != Z_OK) throw BuildError("zlib compression failed (" + std::to_string(rc) + ")");
  out.resize(size);
  return out;
}

static std::string Bzip2(const std::string& content) {
  // This limit keeps content size + 1% + 600 inside an unsigned int. Example: 1000000 bytes of
  // content reserve 1000000 + 10000 + 600 = 1010600 bytes of output.
  if (content.size() > 0xFFFFFFFFu / 2) throw BuildError("content too large for bzip2");
  unsigned int size = static_cast<unsigned int>(content.size() + content.size() / 100 + 600);
  std::string out(size, '\0');
  // The arguments are block size 9 (the largest), verbosity 0, and work factor 0 (the library
  // default).
  int rc = BZ2_bzBuffToBuffCompress(&out[0], &size, const_cast<char*>(content.data()),
                                    static_cast<unsigned int>(content.size()), 9, 0, 0);
  if (rc != BZ_OK) throw BuildError("bzip2 compression failed (" + std::to_string(rc) + ")");
  out.resize(size);
  return out;
}

std::string CompressStream(Compression method, const std::string& content) {
  switch (method) {
    case Compression::kZlib: return Zlib(content);
    case Compression::kBzip2: return Bzip2(content);
    case Compression::kStored: break;
  }
  // kStored has no stream of its own, so the callers below deal with it before calling here; a
  // stored or unknown method that reaches this point is refused.
  throw BuildError("no compression method given");
}

std::string EncodeFileData(Compression method, const std::string& content) {
  std::string out(1, static_cast<char>(method));
  // Empty content is never compressed, so its encoding is just the method byte.
  if (!content.empty()) out += CompressStream(method, content);
  return out;
}

std::string EncodePayload(Compression method, const std::string& content) {
  if (method == Compression::kStored) return content;
  if (content.size() > 0xFFFFFFFFu) throw BuildError("a record is larger than 4 GB");
  ByteWriter w;
  // The envelope is a 4-byte uncompressed size, then 1 method byte, then the stream.
  w.U32(static_cast<uint32_t>(content.size()));
  w.U8(static_cast<uint8_t>(method));
  w.Raw(CompressStream(method, content));
  return w.Take();
}

const char* CompressionName(Compression method) {
  switch (method) {
    case Compression::kStored: return "stored";
    case Compression::kZlib: return "zlib";
    case Compression::kBzip2: return "bzip2";
  }
  // Reached only for a value outside the enumeration.
  return "?";
}

}  // namespace builder
