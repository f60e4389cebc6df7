// An independent reader of what the builder writes, for the builder's tests: it walks the
// records of a setup file, opens compression envelopes, reads the data stream across volumes
// and decodes the fixed layouts. Every read is bounds-checked and throws std::runtime_error.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace testpkg {

uint16_t U16(const std::string& b, size_t at);
uint32_t U32(const std::string& b, size_t at);
// The NUL-terminated text at `at`; throws when it does not end inside the bytes.
std::string TextAt(const std::string& b, size_t at);
std::string ReadFile(const std::string& path);
uint32_t Checksum(const std::string& bytes);  // rotate-left by one, add the byte
std::string Inflate(const std::string& zlibStream, size_t expectedSize);
std::string Bunzip(const std::string& bzip2Stream, size_t expectedSize);
// Method byte + stream, as file data is stored.
std::string DecodeFileData(const std::string& data, size_t expectedSize);

struct Record {
  uint16_t type = 0, flags = 0;
  uint32_t length = 0;
  size_t offset = 0;    // of the header in the file
  uint8_t method = 0;   // 0 stored, else the envelope's method byte
  std::string content;  // decompressed (or stored) content
};

struct SetupFile {
  std::string bytes;
  size_t signatureAt = 0;
  std::vector<Record> records;  // the data section is the last one (content left empty)
  size_t dataStart = 0;         // file offset of the data-size field
  uint32_t dataSize = 0;
  std::vector<uint16_t> Types() const;
  // The records of one type, in file order.
  std::vector<const Record*> All(uint16_t type) const;
  const Record& One(uint16_t type) const;  // throws unless there is exactly one
};

SetupFile ReadSetupFile(const std::string& path);

// `length` bytes of the data stream from `offset`: the setup file's data section, then the
// volumes <path without extension>.D01, .D02, ...
std::string ReadStream(const std::string& setupPath, uint64_t offset, uint64_t length);

struct FileEntry {
  uint32_t length = 0;
  uint16_t kind = 0, iconIndex = 0;
  uint32_t flags = 0, flags2 = 0, destination = 0, checksum = 0, size = 0, dataOffset = 0, dataLength = 0,
           reserved = 0, position = 0;
  uint16_t listNumber = 0;
  bool hasVersion = false, hasTimes = false;
  uint32_t versionMS = 0, versionLS = 0, versionLanguage = 0;
  uint64_t times[3] = {0, 0, 0};
  std::vector<std::string> strings;
};
std::vector<FileEntry> ParseFileList(const std::string& content);

// String group g of a language block content, absent (false) when its offset is 0.
bool StringGroup(const std::string& block, int g, std::vector<std::string>* texts);
// The text whose offset is at `field` of a record; false when the offset is 0.
bool TextField(const std::string& record, size_t field, std::string* text);

struct Control {
  uint16_t type, id;
  uint32_t style, exStyle, flags;
  int32_t left, top, right, bottom;
};
std::vector<Control> ParseControls(const std::string& record, size_t at, size_t count);

}  // namespace testpkg
