/*
 * Parses a PE image's headers out of a byte string, rebuilds the image around a new resource
 * section, and computes the PE checksum. ReadPeHeaders records where the file header, optional
 * header, data directories and section entries lie, checking each against the image; Directory,
 * SectionAt and ReadAtRva read through those offsets. ReplaceResourceSection reads the headers and
 * refuses layouts it cannot rewrite. It then calls encode with the section's RVA and writes the
 * new content padded to the file alignment. Sections that followed the resource section are
 * appended at new addresses, and header fields are patched in the copy. PeChecksum sums
 * little-endian 16-bit words across calls, carrying an odd byte from one call to the next.
 */
#include "builder/pe_image.h"

#include <algorithm>

#include "builder/builder.h"

namespace builder {

namespace {

// Little-endian reads and writes with no bounds check of their own: callers first prove the bytes
// lie inside the image with Inside.
uint16_t GetU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t GetU32(const std::string& b, size_t at) { return GetU16(b, at) | static_cast<uint32_t>(GetU16(b, at + 2)) << 16; }
void SetU32(std::string* b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<char>(v >> (8 * i));
}

// Being noreturn lets the switch in ReadPeHeaders end in Damaged without a break, so countField is
// always set after it.
[[noreturn]] void Damaged(const std::string& why) { throw BuildError("not a usable PE image: " + why); }

// Whether size bytes at offset lie inside the image.
bool Inside(const std::string& image, uint64_t offset, uint64_t size) {
  // Comparing size with image.size() - offset, rather than offset + size with image.size(), cannot
  // wrap: offset 10 with size UINT64_MAX gives false.
  return offset <= image.size() && size <= image.size() - offset;
}

// Rounds up in 64 bits so the check can see a result past 4 GB; 0x1234 aligned to 0x200 gives
// 0x1400. alignment must not be 0, which ReadPeHeaders rejects.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  uint64_t v = (uint64_t{value} + alignment - 1) / alignment * alignment;
  if (v > 0xFFFFFFFFu) Damaged("a section would end beyond 4 GB");
  return static_cast<uint32_t>(v);
}

constexpr uint32_t kInitializedData = 0x40;  // IMAGE_SCN_CNT_INITIALIZED_DATA
constexpr size_t kSectionEntrySize = 40;

}  // namespace

// Each directory entry is 8 bytes, the address and then the size. A negative index cast to
// unsigned becomes huge, so it also yields zeros.
void PeHeaders::Directory(const std::string& image, int index, uint32_t* address, uint32_t* size) const {
  *address = *size = 0;
  if (static_cast<uint32_t>(index) >= directoryCount) return;
  *address = GetU32(image, directories + 8 * index);
  *size = GetU32(image, directories + 8 * index + 4);
}

const PeSection* PeHeaders::SectionAt(uint32_t rva) const {
  for (const PeSection& s : sections) {
    // A section with no virtual size is measured by its file data. The subtraction form avoids
    // overflow near 4 GB; the first section in table order wins.
    uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
    if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) return &s;
  }
  return nullptr;
}

PeHeaders ReadPeHeaders(const std::string& image) {
  PeHeaders h;
  if (!Inside(image, 0, 64) || image[0] != 'M' || image[1] != 'Z') Damaged("no MZ header");
  // The PE header offset sits at 0x3C; 0x00004550 is "PE\0\0" read little-endian.
  uint32_t pe = GetU32(image, 0x3C);
  if (!Inside(image, pe, 24) || GetU32(image, pe) != 0x00004550) Damaged("no PE signature");
  h.fileHeader = pe + 4;
  uint32_t sectionCount = GetU16(image, h.fileHeader + 2);
  h.symbolTable = GetU32(image, h.fileHeader + 8);
  uint32_t optionalSize = GetU16(image, h.fileHeader + 16);
  h.optionalHeader = h.fileHeader + 20;
  if (!Inside(image, h.optionalHeader, optionalSize) || optionalSize < 2) Damaged("the optional header is cut short");
  size_t countField;
  // countField is the offset of NumberOfRvaAndSizes, which is 16 bytes further in PE32+ because
  // its earlier fields are wider; the directories start 4 bytes after it.
  switch (GetU16(image, h.optionalHeader)) {
    case 0x10B: countField = 92; break;   // PE32
    case 0x20B: countField = 108; break;  // PE32+
    default: Damaged("unknown optional header magic");
  }
  if (optionalSize < countField + 4) Damaged("the optional header is cut short");
  h.sectionAlignment = GetU32(image, h.optionalHeader + 32);
  h.fileAlignment = GetU32(image, h.optionalHeader + 36);
  // A zero alignment would divide by zero in AlignUp.
  if (h.fileAlignment == 0 || h.sectionAlignment == 0 || h.sectionAlignment < h.fileAlignment)
    Damaged("bad section or file alignment");
  h.directories = h.optionalHeader + countField + 4;
  uint32_t count = GetU32(image, h.optionalHeader + countField);
  // The count is clamped to the entries the optional header has room for; a PE32 header of 224
  // bytes holds (224 - 96) / 8 = 16.
  uint32_t room = static_cast<uint32_t>((optionalSize - countField - 4) / 8);
  h.directoryCount = count < room ? count : room;
  size_t table = h.optionalHeader + optionalSize;
  // The product is taken in 64 bits so a large section count cannot wrap past the check.
  if (!Inside(image, table, uint64_t{sectionCount} * kSectionEntrySize)) Damaged("the section table is cut short");
  for (uint32_t i = 0; i < sectionCount; ++i) {
    size_t at = table + i * kSectionEntrySize;
    PeSection s;
    s.name = image.substr(at, 8);
    s.name.resize(s.name.find('\0') == std::string::npos ? 8 : s.name.find('\0'));
    s.virtualSize = GetU32(image, at + 8);
    s.virtualAddress = GetU32(image, at + 12);
    s.rawSize = GetU32(image, at + 16);
    s.rawPointer = GetU32(image, at + 20);
    s.characteristics = GetU32(image, at + 36);
    s.headerOffset = at;
    // Sections without file data (rawSize 0) have nothing to check.
    if (s.rawSize && !Inside(image, s.rawPointer, s.rawSize)) Damaged("section " + s.name + " lies beyond the file");
    h.sections.push_back(s);
  }
  return h;
}

std::string ReadAtRva(const std::string& image, const PeHeaders& headers, uint32_t rva, uint32_t size,
                      const std::string& what) {
  const PeSection* s = headers.SectionAt(rva);
  uint32_t into = s ? rva - s->virtualAddress : 0;
  // File data beyond the virtual size is not part of the loaded image.
  uint32_t held = s && s->virtualSize && s->virtualSize < s->rawSize ? s->virtualSize : s ? s->rawSize : 0;
  if (!s || into > held || size > held - into)
    throw BuildError(what + " lies outside the file data of the image's sections");
  return image.substr(s->rawPointer + into, size);
}

std::string ReplaceResourceSection(const std::string& image, const std::function<std::string(uint32_t)>& encode) {
  PeHeaders h = ReadPeHeaders(image);
  uint32_t rva, size, certificates, certificatesSize;
  h.Directory(image, kResourceDirectory, &rva, &size);
  h.Directory(image, kCertificateDirectory, &certificates, &certificatesSize);
  if (certificates || certificatesSize) Damaged("it is signed; sign the setup file instead");
  if (h.symbolTable) Damaged("it has a COFF symbol table; strip it");
  if (!rva) Damaged("it has no resources");
  size_t index = 0;
  while (index < h.sections.size() && h.sections[index].virtualAddress != rva) ++index;
  if (index == h.sections.size()) Damaged("its resources do not start a section of their own");
  const PeSection resources = h.sections[index];
  if (resources.rawSize == 0) Damaged("its resource section holds no data in the file");
  if (uint64_t{resources.virtualAddress} + resources.virtualSize > 0xFFFFFFFFu) Damaged("its resource section ends beyond 4 GB");
  const uint32_t resourcesEnd = resources.virtualAddress + (resources.virtualSize ? resources.virtualSize : resources.rawSize);

  // What lies behind the resource section, in memory and in the file, must be able to move.
  uint32_t relocations, relocationsSize;
  h.Directory(image, kRelocationDirectory, &relocations, &relocationsSize);
  std::vector<size_t> movers;
  for (size_t i = 0; i < h.sections.size(); ++i) {
    const PeSection& s = h.sections[i];
    if (i == index) continue;
    // A section is behind the resource section if it follows it in memory or in the file.
    bool after = s.virtualAddress > resources.virtualAddress || (s.rawSize && s.rawPointer > resources.rawPointer);
    if (!after) continue;
    // The one section allowed behind it is the one at the relocation directory's address. It must
    // lie wholly past the resource section both in memory and in the file.
    if (!relocations || s.virtualAddress != relocations || s.virtualAddress < resourcesEnd ||
        (s.rawSize && s.rawPointer < resources.rawPointer + resources.rawSize))
      Damaged("section " + s.name + " follows the resource section and cannot be moved");
    movers.push_back(i);
  }
  // Any other directory pointing into the section would be left pointing at replaced bytes.
  for (uint32_t d = 0; d < h.directoryCount; ++d) {
    if (d == kResourceDirectory || d == kCertificateDirectory) continue;
    uint32_t a, n;
    h.Directory(image, static_cast<int>(d), &a, &n);
    if (a && a >= resources.virtualAddress && a < resourcesEnd)
      Damaged("data directory " + std::to_string(d) + " points into the resource section");
  }

  // encode receives the section's RVA because resource data entries hold RVAs.
  const std::string content = encode(resources.virtualAddress);
  if (content.size() > 0x7FFFFFFFu) throw BuildError("the resources are too large");
  const uint32_t contentSize = static_cast<uint32_t>(content.size());
  const uint32_t rawSize = AlignUp(contentSize, h.fileAlignment);

  // Everything before the resource section's data, its new data, the movers, then the rest.
  std::string out = image.substr(0, resources.rawPointer);
  out += content;
  // Zero-pads the new data to the file alignment; content of 0x1234 bytes with alignment 0x200
  // takes 0x1400.
  out.resize(resources.rawPointer + uint64_t{rawSize}, '\0');
  // The section entry's virtual size is at +8 and its raw size at +16.
  SetU32(&out, resources.headerOffset + 8, contentSize);
  SetU32(&out, resources.headerOffset + 16, rawSize);
  uint32_t nextAddress = AlignUp(resources.virtualAddress + contentSize, h.sectionAlignment);
  // oldEnd is the end of the last old file data copied, so the bytes after it are appended once.
  uint32_t oldEnd = resources.rawPointer + resources.rawSize;
  uint32_t imageEnd = nextAddress;
  for (size_t i : movers) {
    const PeSection& s = h.sections[i];
    // The mover's file data goes directly after the padded resource data.
    uint32_t pointer = static_cast<uint32_t>(out.size());
    if (s.rawSize) {
      out += image.substr(s.rawPointer, s.rawSize);
      oldEnd = std::max(oldEnd, s.rawPointer + s.rawSize);
    }
    SetU32(&out, s.headerOffset + 12, nextAddress);
    SetU32(&out, s.headerOffset + 20, s.rawSize ? pointer : 0);
    // Every mover is the section at the relocation directory's address, so that directory follows
    // it.
    SetU32(&out, h.directories + 8 * kRelocationDirectory, nextAddress);
    imageEnd = AlignUp(nextAddress + (s.virtualSize ? s.virtualSize : s.rawSize), h.sectionAlignment);
    nextAddress = imageEnd;
  }
  // With no movers this keeps everything after the old resource data.
  out += image.substr(oldEnd);  // whatever followed the sections

  SetU32(&out, h.directories + 8 * kResourceDirectory + 4, contentSize);
  // Non-movers all lie below the resource section in memory, so the end of the last placed section
  // is the image size.
  SetU32(&out, h.SizeOfImageOffset(), imageEnd);
  if (resources.characteristics & kInitializedData) {
    uint32_t initialized = GetU32(image, h.InitializedDataOffset());
    // Adjusted by the change in raw size: 0x3000 - 0x1000 + 0x1400 gives 0x3400.
    SetU32(&out, h.InitializedDataOffset(), initialized - resources.rawSize + rawSize);
  }
  SetU32(&out, h.ChecksumOffset(), 0);
  return out;
}

// A byte left over from the previous piece becomes the low byte of a word with this piece's first
// byte. Pieces "A" and "BC" give the word A | B << 8 and leave C pending.
void PeChecksum::Add(const char* data, size_t size) {
  length_ += size;
  size_t i = 0;
  if (pending_ >= 0 && size > 0) {
    sum_ += static_cast<uint32_t>(pending_) | static_cast<uint32_t>(static_cast<uint8_t>(data[0])) << 8;
    pending_ = -1;
    i = 1;
  }
  for (; i + 1 < size; i += 2) {
    sum_ += static_cast<uint8_t>(data[i]) | static_cast<uint32_t>(static_cast<uint8_t>(data[i + 1])) << 8;
  }
  if (i < size) pending_ = static_cast<uint8_t>(data[i]);
  sum_ = (sum_ & 0xFFFF) + (sum_ >> 16);  // the carries folded in: the order of the words does not matter
}

uint32_t PeChecksum::Value() const {
  // A final odd byte counts as a word whose high byte is 0; the carries are folded, then the
  // length is added.
  uint64_t sum = sum_ + (pending_ >= 0 ? static_cast<uint32_t>(pending_) : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint32_t>(sum + length_);
}

}  // namespace builder
