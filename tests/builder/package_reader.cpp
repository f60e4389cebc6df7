/*
 * Parses the builder's output for tests. A setup file is found by a six-byte signature and walked
 * as a chain of typed, length-prefixed records until the data-section record, and each record's
 * payload is kept as stored or unpacked from a zlib or bzip2 envelope. ReadStream joins that data
 * section with numbered volume files. The other parsers decode fixed layouts out of record
 * contents: file lists, string groups, text fields and control arrays. Every read goes through
 * Need, so short or truncated input raises std::runtime_error instead of reading past the end.
 */
#include "builder/package_reader.h"

#include <bzlib.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testpkg {

// Throws unless n bytes starting at `at` lie inside b.
static void Need(const std::string& b, size_t at, size_t n) {
  // Checking `at` first and then comparing n with the remaining room avoids overflow in at + n.
  // With 10 bytes, at 8 and n 2 pass, but n 3 throws.
  if (at > b.size() || n > b.size() - at)
    throw std::runtime_error("read of " + std::to_string(n) + " bytes at " + std::to_string(at) +
                             " beyond the end (" + std::to_string(b.size()) + " bytes)");
}

uint16_t U16(const std::string& b, size_t at) {
  Need(b, at, 2);
  // Little-endian: the byte at `at` is the low byte.
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

uint32_t U32(const std::string& b, size_t at) {
  // Two little-endian halves, so U16 does both bounds checks. Bytes 01 02 03 04 give 0x04030201.
  return static_cast<uint32_t>(U16(b, at)) | static_cast<uint32_t>(U16(b, at + 2)) << 16;
}

std::string TextAt(const std::string& b, size_t at) {
  // Ensures `at` is inside the buffer, so find starts there; a NUL at `at` itself gives an empty
  // text.
  Need(b, at, 1);
  size_t end = b.find('\0', at);
  if (end == std::string::npos) throw std::runtime_error("text at " + std::to_string(at) + " is not terminated");
  return b.substr(at, end - at);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Checksum(const std::string& bytes) {
  uint32_t sum = 0;
  // Rotates the sum left by one bit, then adds the byte. For "ab": 0 + 0x61 = 0x61, rotated to
  // 0xC2, plus 0x62 gives 0x124.
  for (unsigned char c : bytes) sum = ((sum << 1) | (sum >> 31)) + c;
  return sum;
}

std::string Inflate(const std::string& stream, size_t expectedSize) {
  std::string out(expectedSize + 1, '\0');  // one spare byte shows an oversized stream
  // The buffer is never empty, so &out[0] is valid even when expectedSize is 0.
  uLongf size = static_cast<uLongf>(out.size());
  int rc = uncompress(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(stream.data()),
                      static_cast<uLong>(stream.size()));
  if (rc != Z_OK) throw std::runtime_error("zlib stream does not decompress: " + std::to_string(rc));
  // Shrinks to the length zlib reports. A stream that fills the spare byte, or overflows the
  // buffer with an error code, is refused either way.
  out.resize(size);
  if (out.size() != expectedSize) throw std::runtime_error("zlib stream has the wrong size");
  return out;
}

std::string Bunzip(const std::string& stream, size_t expectedSize) {
  // compare on a shorter stream compares only the bytes present and is then non-zero, so streams
  // under three bytes are refused here.
  if (stream.compare(0, 3, "BZh") != 0) throw std::runtime_error("not a bzip2 stream");
  std::string out(expectedSize + 1, '\0');
  unsigned int size = static_cast<unsigned int>(out.size());
  // Uses the same spare-byte scheme as Inflate. The trailing 0, 0 ask for the normal-memory
  // decompressor with no diagnostic output.
  int rc = BZ2_bzBuffToBuffDecompress(&out[0], &size, const_cast<char*>(stream.data()),
                                      static_cast<unsigned int>(stream.size()), 0, 0);
  if (rc != BZ_OK) throw std::runtime_error("bzip2 stream does not decompress: " + std::to_string(rc));
  out.resize(size);
  if (out.size() != expectedSize) throw std::runtime_error("bzip2 stream has the wrong size");
  return out;
}

std::string DecodeFileData(const std::string& data, size_t expectedSize) {
  // The first byte selects the method and the rest is the stream. An empty stream is accepted only
  // for an empty file, and then the method byte is not examined.
  Need(data, 0, 1);
  std::string stream = data.substr(1);
  if (stream.empty()) {
    if (expectedSize) throw std::runtime_error("no stream for a non-empty file");
    return std::string();
  }
  if (data[0] == 1) return Inflate(stream, expectedSize);
  if (data[0] == 2) return Bunzip(stream, expectedSize);
  throw std::runtime_error("unknown method byte " + std::to_string(static_cast<uint8_t>(data[0])));
}

std::vector<uint16_t> SetupFile::Types() const {
  std::vector<uint16_t> t;
  for (const Record& r : records) t.push_back(r.type);
  return t;
}

// The pointers address elements of records, so they stay valid only while this SetupFile lives and
// records is not changed.
std::vector<const Record*> SetupFile::All(uint16_t type) const {
  std::vector<const Record*> out;
  for (const Record& r : records)
    if (r.type == type) out.push_back(&r);
  return out;
}

const Record& SetupFile::One(uint16_t type) const {
  std::vector<const Record*> all = All(type);
  // Throws both when the type is absent and when it repeats.
  if (all.size() != 1) throw std::runtime_error("expected one record " + std::to_string(type) + ", found " +
                                                std::to_string(all.size()));
  return *all[0];
}

SetupFile ReadSetupFile(const std::string& path) {
  SetupFile f;
  f.bytes = ReadFile(path);
  const std::string signature("\x77\x77\x67\x54\x29\x48", 6);
  // The search starts at offset 1012, and the signature must end within the first 2,000,000 bytes.
  size_t at = f.bytes.find(signature, 1012);
  if (at == std::string::npos || at + 6 > 2000000) throw std::runtime_error("no signature");
  f.signatureAt = at;
  at += 6;
  // Each record has an 8-byte header (type, flags, payload length) followed by its payload. The
  // loop ends only at the 0x7F7F record, and a file that ends before that record makes U16 throw.
  for (;;) {
    Record r;
    r.offset = at;
    r.type = U16(f.bytes, at);
    r.flags = U16(f.bytes, at + 2);
    r.length = U32(f.bytes, at + 4);
    at += 8;
    // The terminal record is followed by a 4-byte size and then the data section, which must end
    // exactly at the end of the file. Its header length is not used, and its content stays empty.
    if (r.type == 0x7F7F) {
      f.dataStart = at;
      f.dataSize = U32(f.bytes, at);
      Need(f.bytes, at + 4, f.dataSize);
      if (at + 4 + f.dataSize != f.bytes.size()) throw std::runtime_error("bytes after the data section");
      f.records.push_back(r);
      return f;
    }
    Need(f.bytes, at, r.length);
    std::string payload = f.bytes.substr(at, r.length);
    // Flag bit 0 marks an envelope: a 4-byte unpacked size, a method byte (1 zlib, 2 bzip2), then
    // the stream. Stored records keep method 0.
    if (r.flags & 1) {
      uint32_t size = U32(payload, 0);
      Need(payload, 4, 1);
      r.method = static_cast<uint8_t>(payload[4]);
      std::string stream = payload.substr(5);
      if (r.method == 1) r.content = Inflate(stream, size);
      else if (r.method == 2) r.content = Bunzip(stream, size);
      else throw std::runtime_error("unknown envelope method");
    } else {
      r.content = payload;
    }
    f.records.push_back(r);
    at += r.length;
  }
}

// Replaces the extension with .Dnn, or appends it when there is none or the last dot belongs to a
// directory. "out/setup.exe" with 1 gives "out/setup.D01"; "dir.v/setup" with 2 gives
// "dir.v/setup.D02".
static std::string VolumePath(const std::string& setupPath, unsigned n) {
  char ext[16];
  snprintf(ext, sizeof ext, ".D%02u", n);
  size_t dot = setupPath.rfind('.');
  size_t slash = setupPath.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return setupPath + ext;
  return setupPath.substr(0, dot) + ext;
}

std::string ReadStream(const std::string& setupPath, uint64_t offset, uint64_t length) {
  SetupFile f = ReadSetupFile(setupPath);
  std::string stream = f.bytes.substr(f.dataStart + 4, f.dataSize);
  // Reads volumes .D01, .D02, … until the joined stream covers offset + length. A missing volume
  // throws from ReadFile. For example, a 100-byte data section with offset 90 and length 20 needs
  // .D01.
  for (unsigned n = 1; stream.size() < offset + length; ++n) {
    std::string volume = ReadFile(VolumePath(setupPath, n));
    uint32_t size = U32(volume, 0);
    // Each volume is a 4-byte size followed by exactly that many bytes.
    if (volume.size() != 4u + size) throw std::runtime_error("volume " + std::to_string(n) + " size field is wrong");
    stream += volume.substr(4);
  }
  return stream.substr(offset, length);
}

// The content is a 4-byte count followed by that many entries. Each entry begins with its own
// 4-byte length, and the list must end exactly after the last entry.
std::vector<FileEntry> ParseFileList(const std::string& c) {
  std::vector<FileEntry> out;
  uint32_t count = U32(c, 0);
  size_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    FileEntry e;
    e.length = U32(c, at);
    // The entry's own length bounds every field read below, because b is cut to it.
    Need(c, at, e.length);
    std::string b = c.substr(at, e.length);
    e.kind = U16(b, 4);
    e.iconIndex = U16(b, 6);
    e.flags = U32(b, 8);
    e.flags2 = U32(b, 12);
    e.destination = U32(b, 16);
    e.checksum = U32(b, 20);
    e.size = U32(b, 24);
    e.dataOffset = U32(b, 28);
    e.dataLength = U32(b, 32);
    e.reserved = U32(b, 36);
    e.position = U32(b, 40);
    e.listNumber = U16(b, 44);
    size_t p = 46;
    // Either bit 0x2 or 0x4 adds a 20-byte version block; the 8 bytes after versionLS are skipped.
    if (e.flags & 0x6) {
      e.hasVersion = true;
      e.versionMS = U32(b, p);
      e.versionLS = U32(b, p + 4);
      e.versionLanguage = U32(b, p + 16);
      p += 20;
    }
    // Three 64-bit times, each stored as a low then a high 32-bit half. With flags 0x2|0x8, the
    // strings start at 46 + 20 + 24 = 90.
    if (e.flags & 0x8) {
      e.hasTimes = true;
      for (int t = 0; t < 3; ++t) e.times[t] = U32(b, p + 8 * t) | static_cast<uint64_t>(U32(b, p + 8 * t + 4)) << 32;
      p += 24;
    }
    // Destination 8 carries one extra string.
    int strings = e.destination == 8 ? 10 : 9;
    for (int s = 0; s < strings; ++s) {
      e.strings.push_back(TextAt(b, p));
      p += e.strings.back().size() + 1;
    }
    if (p != b.size()) throw std::runtime_error("entry " + std::to_string(i) + " has bytes after its strings");
    out.push_back(e);
    at += e.length;
  }
  if (at != c.size()) throw std::runtime_error("bytes after the last file entry");
  return out;
}

bool StringGroup(const std::string& block, int g, std::vector<std::string>* texts) {
  // The group offsets form a table at 86 in the block, 4 bytes per group. A group is a 16-bit
  // count followed by that many NUL-terminated texts.
  uint32_t offset = U32(block, 86 + 4 * g);
  // Returns false without touching texts, so the caller's earlier contents survive.
  if (offset == 0) return false;
  texts->clear();
  uint16_t count = U16(block, offset);
  size_t at = offset + 2;
  for (uint16_t i = 0; i < count; ++i) {
    texts->push_back(TextAt(block, at));
    at += texts->back().size() + 1;
  }
  return true;
}

bool TextField(const std::string& record, size_t field, std::string* text) {
  // The offset is relative to the start of record; 0 means the field is absent.
  uint32_t offset = U32(record, field);
  if (offset == 0) return false;
  *text = TextAt(record, offset);
  return true;
}

std::vector<Control> ParseControls(const std::string& r, size_t at, size_t count) {
  std::vector<Control> out;
  // Controls are 32 bytes each: 16-bit type and id, then style, exStyle and flags, then four
  // signed coordinates. The braces follow Control's field order.
  for (size_t i = 0; i < count; ++i, at += 32) {
    Need(r, at, 32);
    out.push_back({U16(r, at), U16(r, at + 2), U32(r, at + 4), U32(r, at + 8), U32(r, at + 12),
                   static_cast<int32_t>(U32(r, at + 16)), static_cast<int32_t>(U32(r, at + 20)),
                   static_cast<int32_t>(U32(r, at + 24)), static_cast<int32_t>(U32(r, at + 28))});
  }
  return out;
}

}  // namespace testpkg
