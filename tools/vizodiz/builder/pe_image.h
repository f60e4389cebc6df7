// The headers of a PE image (the installer stub) as the builder needs them: the section table,
// the data directories and the checksum field; replacing the resource section; the image
// checksum. Every offset and size is checked against the image before it is used; a damaged or
// unsuitable image throws BuildError.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

namespace builder {

struct PeSection {
  std::string name;
  uint32_t virtualAddress = 0, virtualSize = 0;
  uint32_t rawPointer = 0, rawSize = 0;
  uint32_t characteristics = 0;
  size_t headerOffset = 0;  // of its 40-byte entry in the section table
};

// Data directory numbers.
constexpr int kResourceDirectory = 2;
constexpr int kCertificateDirectory = 4;  // a file offset, not an RVA
constexpr int kRelocationDirectory = 5;

struct PeHeaders {
  size_t fileHeader = 0;      // after "PE\0\0"
  size_t optionalHeader = 0;
  size_t directories = 0;     // the first data directory entry
  uint32_t directoryCount = 0;
  uint32_t sectionAlignment = 0, fileAlignment = 0;
  uint32_t symbolTable = 0;   // file offset of a COFF symbol table; 0: none
  std::vector<PeSection> sections;

  size_t ChecksumOffset() const { return optionalHeader + 64; }
  size_t SizeOfImageOffset() const { return optionalHeader + 56; }
  size_t InitializedDataOffset() const { return optionalHeader + 8; }
  // A data directory's address (or file offset) and size; both 0 when the image has none.
  void Directory(const std::string& image, int index, uint32_t* address, uint32_t* size) const;
  // The section whose virtual range holds rva; nullptr when none does.
  const PeSection* SectionAt(uint32_t rva) const;
};

// Reads the headers of a PE32 or PE32+ image.
PeHeaders ReadPeHeaders(const std::string& image);

// size bytes at rva, read from the file data of the section that holds them all; throws
// BuildError (naming what) when no section does.
std::string ReadAtRva(const std::string& image, const PeHeaders& headers, uint32_t rva, uint32_t size,
                      const std::string& what);

// The image with its resource section's content replaced by encode(rva of the section). The
// resource section keeps its place and address; the base relocation section, the only one that
// may follow it, moves behind it. The section table, the image size, the size of initialised
// data and the resource and relocation data directories are updated and the checksum field is
// set to 0 (the caller computes it over the whole file). Bytes after the last section are kept
// after it. Refused: an image without a resource section, one that is signed, one with a COFF
// symbol table, one where another section follows the resource section, and one whose other
// data directories point into the resource section.
std::string ReplaceResourceSection(const std::string& image,
                                   const std::function<std::string(uint32_t sectionRva)>& encode);

// The PE checksum (the one CheckSumMappedFile computes): the 16-bit one's complement sum of the
// file's words, the checksum field counted as 0, plus the file's length. Fed in pieces of any
// size; the caller feeds the checksum field as zeros.
class PeChecksum {
 public:
  void Add(const char* data, size_t size);
  void Add(const std::string& bytes) { Add(bytes.data(), bytes.size()); }
  uint32_t Value() const;

 private:
  uint64_t sum_ = 0;
  uint64_t length_ = 0;
  int pending_ = -1;  // the low byte of a word whose high byte is still to come
};

}  // namespace builder
