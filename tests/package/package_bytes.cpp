/*
 * Builds installer package bytes by hand for tests. It provides little-endian integer writers,
 * zlib and bzip2 compressors, and assemblers for records, the language block, the stub, the data
 * section and file lists. A record is an eight-byte header (type, flags, payload length) followed
 * by its payload; a compressed payload is wrapped in an envelope of the original size and a method
 * byte. Blocks that hold texts reserve a fixed zero-filled part first, then append each text and
 * write its offset into that part, so the fixed part must exist before any text is added.
 */
#include "package/package_bytes.h"

#include <bzlib.h>
#include <zlib.h>

#include <stdexcept>

// Low byte first: 0x1234 appends 0x34, then 0x12.
void PutU16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}

void PutU32(Bytes& b, uint32_t v) {
  // Byte i holds bits 8i to 8i+7, so 0x01020304 appends 04 03 02 01.
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Overwrites in place with the same byte order as PutU32; b must already hold at+4 bytes, since
// operator[] does not grow the string.
void SetU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

Bytes Zlib(const Bytes& content) {
  // compressBound is zlib's worst case, so compress2 cannot run out of room; size goes in as
  // capacity and comes back as the real length used to trim the buffer.
  uLongf size = compressBound(content.size());
  Bytes out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(content.data()),
                content.size(), 9) != Z_OK)
    throw std::runtime_error("compress2");
  out.resize(size);
  return out;
}

Bytes Bzip2(const Bytes& content) {
  // Room of 2% over the input plus 600 bytes: 1000 bytes of content get 1620; size comes back as
  // the compressed length.
  unsigned int size = static_cast<unsigned int>(content.size() * 1.02 + 600);
  Bytes out(size, '\0');
  // The bzip2 call takes a non-const source pointer, so a copy of content is handed over.
  Bytes in = content;
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, in.data(), static_cast<unsigned int>(in.size()), 9, 0, 0) != BZ_OK)
    throw std::runtime_error("BZ2_bzBuffToBuffCompress");
  out.resize(size);
  return out;
}

Bytes CompressedZeros(uint64_t count, int method) {
  // One shared MiB of zeros; every piece of input points into it, so no call feeds more than 1
  // MiB.
  static const Bytes zeros(1 << 20, '\0');
  char piece[1 << 16];
  Bytes out;
  if (method == 1) {
    z_stream z = {};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit");
    // Feeds n zeros and drains output in 64 KiB pieces until a piece comes back partly empty; with
    // Z_FINISH it also keeps going until Z_STREAM_END. Z_BUF_ERROR only means no progress was
    // possible on that call, so it is not treated as a failure.
    auto compress = [&](uint64_t n, int flush) {
      Bytes o;
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = static_cast<uInt>(n);
      int r;
      do {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        r = deflate(&z, flush);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) throw std::runtime_error("deflate");
        o.append(piece, sizeof piece - z.avail_out);
      } while (z.avail_out == 0 || (flush == Z_FINISH && r != Z_STREAM_END));
      return o;
    };
    // Each MiB ends with a sync flush, on a byte of its own. Once a MiB's output repeats the
    // one before it, the compressor's state no longer changes from one MiB to the next: that
    // output is copied for the whole MiB that follow instead of compressing them again, so that
    // even 4 GiB take a moment.
    const uint64_t total = count;
    Bytes previous;
    // Strictly greater, so a final piece of 1 byte to 1 MiB is always left for the Z_FINISH call:
    // 3 MiB gives two sync-flushed MiB, then one finished MiB; a count of 0 skips the loop and
    // finishes an empty stream.
    while (count > zeros.size()) {
      Bytes o = compress(zeros.size(), Z_SYNC_FLUSH);
      count -= zeros.size();
      out += o;
      if (o == previous)
        for (; count > zeros.size(); count -= zeros.size()) out += o;
      previous = o;
    }
    out += compress(count, Z_FINISH);
    deflateEnd(&z);
    // The trailer, big-endian, is the Adler-32 of all the zeros: sum 1, and n times 1 for the
    // sum of sums.
    uint32_t adler = static_cast<uint32_t>(total % 65521) << 16 | 1;
    // deflate's own trailer covers only the zeros it was actually given; the copied MiB were never
    // fed, so the last four bytes are replaced. For 3 MiB, 3145728 mod 65521 is 720, giving
    // 0x02D00001.
    for (int i = 0; i < 4; ++i) out[out.size() - 4 + i] = static_cast<char>(adler >> (24 - 8 * i));
    return out;
  }
  // Any method other than 1 takes this bzip2 path, and nothing is copied here: every zero goes
  // through the compressor.
  bz_stream b = {};
  if (BZ2_bzCompressInit(&b, 9, 0, 0) != BZ_OK) throw std::runtime_error("BZ2_bzCompressInit");
  int r = BZ_RUN_OK;
  do {
    // A count of 0 still runs once, calling BZ_FINISH on empty input to produce a valid empty
    // stream.
    uint64_t n = count < zeros.size() ? count : zeros.size();
    count -= n;
    b.next_in = const_cast<char*>(zeros.data());
    b.avail_in = static_cast<unsigned>(n);
    do {
      b.next_out = piece;
      b.avail_out = sizeof piece;
      // BZ_FINISH is chosen as soon as the last piece has been taken from count.
      r = BZ2_bzCompress(&b, count ? BZ_RUN : BZ_FINISH);
      out.append(piece, sizeof piece - b.avail_out);
    } while (b.avail_in > 0 || (!count && r != BZ_STREAM_END));
  } while (count);
  BZ2_bzCompressEnd(&b);
  return out;
}

// Eight bytes: u16 type, u16 flags, u32 length, each little-endian.
Bytes RecordHeader(uint16_t type, uint16_t flags, uint32_t length) {
  Bytes b;
  PutU16(b, type);
  PutU16(b, flags);
  PutU32(b, length);
  return b;
}

Bytes CountedText(const std::string& text) {
  Bytes b;
  PutU16(b, static_cast<uint16_t>(text.size()));
  return b + text;
}

// For nonzero method the envelope is the u32 uncompressed size, the method byte, then the stream
// (zlib for 1, bzip2 otherwise), and the header's flags become 1; the header length counts the
// envelope too.
Bytes Record(uint16_t type, const Bytes& content, int method) {
  Bytes payload;
  if (method == 0) {
    payload = content;
  } else {
    PutU32(payload, static_cast<uint32_t>(content.size()));
    payload.push_back(static_cast<char>(method));
    payload += method == 1 ? Zlib(content) : Bzip2(content);
  }
  Bytes r = RecordHeader(type, method ? 1 : 0, static_cast<uint32_t>(payload.size()));
  return r + payload;
}

Bytes EmptySetupHeader() { return Bytes(182, '\0'); }

Bytes LanguageBlockContent(const LanguageSpec& spec) {
  // Each text lands after the 138-byte fixed part with a NUL, and its offset from the block start
  // goes into the field: "Demo" at 138 puts 138 in field 16, and languageName then starts at 143.
  Bytes b(138, '\0');
  auto text = [&b](size_t field, const std::string& t) {
    SetU32(b, field, static_cast<uint32_t>(b.size()));
    b += t;
    b.push_back('\0');
  };
  text(16, spec.productName);
  text(24, spec.languageName);
  text(32, spec.defaultFolder);
  // Unused page slots stay 0xFF; more than 15 pages are dropped.
  for (size_t i = 0; i < 15; ++i) b[68 + i] = static_cast<char>(0xFF);
  for (size_t i = 0; i < spec.pageOrder.size() && i < 15; ++i) b[68 + i] = static_cast<char>(spec.pageOrder[i]);
  // Group g's offset goes at 86+4g, so 13 groups end exactly at 138; groups not given keep offset
  // 0. Each group is a u16 string count, then NUL-terminated strings.
  for (size_t g = 0; g < spec.groups.size() && g < 13; ++g) {
    SetU32(b, 86 + 4 * g, static_cast<uint32_t>(b.size()));
    PutU16(b, static_cast<uint16_t>(spec.groups[g].size()));
    for (const std::string& t : spec.groups[g]) {
      b += t;
      b.push_back('\0');
    }
  }
  return b;
}

Bytes StubAndSignature(size_t imageSize) {
  Bytes b(imageSize, 'M');
  b += "wwgT)H";
  return b;
}

Bytes DataSection(const Bytes& data) {
  Bytes r;
  // The first eight bytes match RecordHeader(0x7F7F, 0, size); a second copy of the size follows,
  // then the data unwrapped.
  PutU16(r, 0x7F7F);
  PutU16(r, 0);
  PutU32(r, static_cast<uint32_t>(data.size()));
  PutU32(r, static_cast<uint32_t>(data.size()));
  return r + data;
}

Bytes FileData(const Bytes& content, int method) {
  Bytes b(1, static_cast<char>(method));
  // Only method 1 selects zlib; any other value selects bzip2.
  return b + (method == 1 ? Zlib(content) : Bzip2(content));
}

// kind is split little-endian over bytes 4 and 5; the total size goes into offset 0 last, so it
// counts the fixed part and every string: "a.txt" with destination 0 gives 46 + 6 + 8 = 60.
Bytes FileEntryBytes(const std::string& relative, uint16_t kind, uint32_t flags, uint32_t destination) {
  Bytes e(46, '\0');
  e[4] = static_cast<char>(kind);
  e[5] = static_cast<char>(kind >> 8);
  SetU32(e, 8, flags);
  SetU32(e, 16, destination);
  e += relative + '\0' + std::string(8, '\0');  // strings 1 to 8 empty
  if (destination == 8) e.push_back('\0');     // string 9
  SetU32(e, 0, static_cast<uint32_t>(e.size()));
  return e;
}

Bytes FileListBytes(const std::vector<Bytes>& entries) {
  Bytes list;
  // No terminator: the count alone says how many entries follow.
  PutU32(list, static_cast<uint32_t>(entries.size()));
  for (const Bytes& e : entries) list += e;
  return list;
}
