// The baseline of the extraction benchmark: inflates the zlib data of every file entry of a
// package straight into files with zlib alone, reading the package as plainly as possible.
// usage: zlib_baseline setup.exe OUTDIR [--checksum]   (prints files, bytes and seconds)
// With --checksum it also computes each file's rotate-and-add checksum over its output, the
// check every installer extraction makes.
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Little-endian 32-bit value at byte at; throws when those four bytes pass the end of b.
static uint32_t U32(const std::string& b, size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("out of range");
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// One-call inflate into exactly size bytes; any result but Z_OK, such as data unpacking to more
// than size, throws.
static std::string Inflate(const std::string& in, size_t size) {
  std::string out(size, '\0');
  uLongf n = size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(in.data()), in.size()) != Z_OK)
    throw std::runtime_error("record");
  return out;
}

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  bool checksum = argc == 4 && std::string(argv[3]) == "--checksum";
  std::ifstream in(argv[1], std::ios::binary);
  std::string file(fs::file_size(argv[1]), '\0');
  in.read(file.data(), static_cast<std::streamsize>(file.size()));
  // Records are walked from just past the six marker bytes, which are searched for at or after
  // byte 1012.
  size_t at = file.find("wwgT)H", 1012) + 6;
  std::string list;
  size_t dataStart = 0;
  // A record is an 8-byte header (u16 type, u16 flags, u32 length) followed by length bytes; a
  // record at 100 of length 40 is followed by one at 148.
  while (at + 8 <= file.size()) {
    uint16_t type = static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
    uint16_t flags = static_cast<uint8_t>(file[at + 2]) | static_cast<uint8_t>(file[at + 3]) << 8;
    uint32_t length = U32(file, at + 4);
    // Entry data offsets count from 12 bytes past this record's start: its 8-byte header plus four
    // more bytes.
    if (type == 0x7F7F) {
      dataStart = at + 8 + 4;
      break;
    }
    // Only the first list record counts; with flag bit 0 set, its payload is the u32 unpacked
    // size, a method byte, then the zlib data from byte 5.
    if (type == 5178 && list.empty()) {
      std::string payload = file.substr(at + 8, length);
      list = (flags & 1) ? Inflate(payload.substr(5), U32(payload, 0)) : payload;
      if ((flags & 1) && payload[4] != 1) throw std::runtime_error("the baseline reads zlib records only");
    }
    at += 8 + length;
  }
  struct Entry {
    uint32_t offset, length, size;
    std::string name;
  };
  std::vector<Entry> entries;
  uint32_t count = U32(list, 0);
  size_t e = 4;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = U32(list, e);
    uint32_t flags = U32(list, e + 8);
    // The name follows 46 fixed bytes, plus 20 when flags bit 1 or 2 is set and 24 when bit 3 is;
    // flags 0x0A gives 46 + 20 + 24 = 90.
    size_t strings = e + 46 + ((flags & 6) ? 20 : 0) + ((flags & 8) ? 24 : 0);
    entries.push_back({U32(list, e + 28), U32(list, e + 32), U32(list, e + 24), std::string(list.c_str() + strings)});
    e += length;
  }
  fs::create_directories(argv[2]);
  // Timing starts after the list is parsed, so only inflating and writing are measured.
  auto start = std::chrono::steady_clock::now();
  uint64_t bytes = 0;
  std::vector<unsigned char> buffer(32768);
  for (const Entry& entry : entries) {
    // Entries whose data are under two bytes or whose method byte is not 1 are neither written nor
    // added to bytes.
    if (entry.length < 2 || file[dataStart + entry.offset] != 1) continue;
    std::string name = entry.name;
    for (char& c : name)
      if (c == '\\') c = '/';
    fs::path target = fs::path(argv[2]) / name;
    fs::create_directories(target.parent_path());
    FILE* out = fopen(target.c_str(), "wb");
    z_stream z{};
    inflateInit(&z);
    // The zlib stream begins after the one method byte, hence the + 1 here and the - 1 in
    // avail_in.
    z.next_in = reinterpret_cast<Bytef*>(file.data() + dataStart + entry.offset + 1);
    z.avail_in = entry.length - 1;
    int r;
    uint32_t sum = 0;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      r = inflate(&z, Z_NO_FLUSH);
      size_t produced = buffer.size() - z.avail_out;
      fwrite(buffer.data(), 1, produced, out);
      if (checksum)
        for (size_t i = 0; i < produced; ++i) sum = ((sum << 1) | (sum >> 31)) + buffer[i];
    } while (r == Z_OK);
    if (checksum && sum == 0x5EED5EED) printf("(checksum %08X)\n", sum);  // keeps the sum alive
    inflateEnd(&z);
    fclose(out);
    // Checked after cleanup, so the stream and the file are closed before throwing; the partial
    // output stays on disk.
    if (r != Z_STREAM_END) throw std::runtime_error("damaged data in " + entry.name);
    bytes += entry.size;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The file count is every list entry, skipped ones included.
  printf("%zu %llu %.3f\n", entries.size(), static_cast<unsigned long long>(bytes), seconds);
  return 0;
}
