// Packages written byte by byte in the tests, independently of the package builder, so that
// the builder and the loader cannot share a mistake.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::string;

void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void SetU32(Bytes& b, size_t at, uint32_t v);

Bytes Zlib(const Bytes& content);
Bytes Bzip2(const Bytes& content);
// count zero bytes compressed with method 1 (zlib) or 2 (bzip2), fed in pieces so that the
// zeros are never held whole: a small stream that decompresses to far more than it holds.
Bytes CompressedZeros(uint64_t count, int method);

// A record header (also the framing of the uninstall log): type, flags, payload length.
Bytes RecordHeader(uint16_t type, uint16_t flags, uint32_t length);
// A counted string of the uninstall log: u16 length, then the text without a terminator.
Bytes CountedText(const std::string& text);

// A record: header and payload. method 0 stores the content; 1 or 2 wraps it in an envelope.
Bytes Record(uint16_t type, const Bytes& content, int method = 0);

// A setup header of the fixed size (182 bytes) with nothing in it, plus extra bytes after it.
Bytes EmptySetupHeader();

// A language block: page order and string groups as given; texts after the fixed part.
struct LanguageSpec {
  std::string productName = "Demo";
  std::string languageName = "English";
  std::string defaultFolder = "C:\\Program Files\\Demo";
  std::vector<uint8_t> pageOrder = {0, 3, 4, 5, 6};
  std::vector<std::vector<std::string>> groups;  // group g = groups[g]; missing groups are absent
};
Bytes LanguageBlockContent(const LanguageSpec& spec);

// The stub part: 1012 bytes of image before the signature (or more), then the signature.
Bytes StubAndSignature(size_t imageSize = 1012);

// The data section record with its data.
Bytes DataSection(const Bytes& data);

// One file's data in the stream: method byte and stream.
Bytes FileData(const Bytes& content, int method = 1);

// A file entry: the 46-byte fixed part with the kind word, flags and destination kind, then
// strings 0 to 8 (the relative path, the rest empty; string 9 too for destination kind 8).
Bytes FileEntryBytes(const std::string& relative, uint16_t kind = 0, uint32_t flags = 0xFE000,
                     uint32_t destination = 0);
// A file list: u32 count, then the entries.
Bytes FileListBytes(const std::vector<Bytes>& entries);
