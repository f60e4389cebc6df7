#include "platform/sim/pe_resources.h"

#include <cctype>
#include <string>

namespace sim {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

constexpr uint32_t kVersionType = 16;           // RT_VERSION
constexpr uint32_t kSubdirectory = 0x80000000u;  // an entry's offset names a directory
constexpr uint32_t kNamed = 0x80000000u;         // an entry's name is a string, not an id
constexpr uint32_t kMaxBlock = 0xFFFF;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr uint32_t kFixedInfoSize = 52;

struct Section {
  uint32_t address;  // RVA
  uint32_t size;     // bytes of the section that the file holds
  uint32_t offset;   // where they are in the file
};

class PeImage {
 public:
  PeImage(const ReadAt& read, uint64_t fileSize) : read_(read), fileSize_(fileSize) {}

  bool Read(uint64_t offset, void* buffer, uint32_t size) const {
    return offset <= fileSize_ && size <= fileSize_ - offset && read_(offset, buffer, size);
  }

  // DOS header, PE signature, file header, optional header (PE32 or PE32+), section table. False
  // when the file is no PE image or its headers are damaged; *resourceRva is 0 for an image
  // without resources.
  bool ReadHeaders(uint32_t* resourceRva) {
    *resourceRva = 0;
    uint8_t dos[64];
    if (!Read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return false;
    uint64_t pe = U32(dos + 0x3C);
    uint8_t head[24];  // "PE\0\0" and the file header
    if (!Read(pe, head, sizeof head) || U32(head) != 0x00004550) return false;
    uint32_t sectionCount = U16(head + 4 + 2);
    uint32_t optionalSize = U16(head + 4 + 16);
    std::vector<uint8_t> optional(optionalSize);
    if (optionalSize < 2 || !Read(pe + 24, optional.data(), optionalSize)) return false;
    size_t directories;  // where the data directories start, and the count field before them
    switch (U16(optional.data())) {
      case 0x10B: directories = 96; break;   // PE32
      case 0x20B: directories = 112; break;  // PE32+
      default: return false;
    }
    size_t resourceEntry = directories + 2 * 8;  // data directory 2: resources
    if (resourceEntry + 8 <= optionalSize && U32(&optional[directories - 4]) > 2 &&
        U32(&optional[resourceEntry + 4]) != 0)
      *resourceRva = U32(&optional[resourceEntry]);

    std::vector<uint8_t> table(sectionCount * 40);
    if (!Read(pe + 24 + optionalSize, table.data(), static_cast<uint32_t>(table.size()))) return false;
    for (uint32_t i = 0; i < sectionCount; ++i) {
      const uint8_t* s = &table[i * 40];
      uint32_t virtualSize = U32(s + 8), rawSize = U32(s + 16);
      // Bytes beyond the section's virtual size are not part of the loaded image.
      sections_.push_back(Section{U32(s + 12), virtualSize && virtualSize < rawSize ? virtualSize : rawSize, U32(s + 20)});
    }
    return true;
  }

  // Reads size bytes at an RVA, when one section holds them all in the file.
  bool ReadRva(uint64_t rva, void* buffer, uint32_t size) const {
    for (const Section& s : sections_) {
      if (rva < s.address || rva - s.address > s.size || size > s.size - (rva - s.address)) continue;
      return Read(uint64_t{s.offset} + (rva - s.address), buffer, size);
    }
    return false;
  }

 private:
  const ReadAt& read_;
  uint64_t fileSize_;
  std::vector<Section> sections_;
};

// A resource directory's entries, 8 bytes each (name or id, offset): the named ones first, then
// those with ids. False when it has none.
bool ReadDirectory(const PeImage& image, uint64_t rva, std::vector<uint8_t>* entries, uint32_t* named,
                   uint32_t* count) {
  uint8_t head[16];
  if (!image.ReadRva(rva, head, sizeof head)) return false;
  *named = U16(head + 12);
  *count = *named + U16(head + 14);
  entries->resize(*count * 8);
  return *count > 0 && image.ReadRva(rva + 16, entries->data(), *count * 8);
}

// The entry with that id among a directory's id entries: its offset.
bool FindIdEntry(const std::vector<uint8_t>& entries, uint32_t named, uint32_t count, uint32_t id, uint32_t* offset) {
  for (uint32_t i = named; i < count; ++i) {
    uint32_t name = U32(&entries[i * 8]);
    if (!(name & kNamed) && name == id) {
      *offset = U32(&entries[i * 8 + 4]);
      return true;
    }
  }
  return false;
}

// One node of a version block: wLength, wValueLength, wType, a NUL-terminated UTF-16 key, the
// value on a 32-bit boundary, then the children, each on a 32-bit boundary.
struct Node {
  size_t end;        // offset after the node
  std::string key;   // the key with characters beyond ASCII as '?'
  size_t value;      // offset of the value
  size_t valueSize;  // in bytes
  size_t children;   // offset of the first child
};

size_t Align4(size_t offset) { return (offset + 3) & ~size_t{3}; }

bool ParseNode(const std::vector<uint8_t>& block, size_t at, size_t limit, Node* node) {
  if (at > limit || limit - at < 6) return false;
  size_t length = U16(&block[at]);
  if (length < 6 || length > limit - at) return false;
  node->end = at + length;
  node->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    if (node->end - p < 2) return false;  // the key runs past the node
    uint16_t c = U16(&block[p]);
    if (c == 0) break;
    node->key += c < 0x80 ? static_cast<char>(c) : '?';
  }
  // wValueLength counts bytes for binary values (wType 0) and characters for text (wType 1).
  size_t valueSize = U16(&block[at + 2]) * (U16(&block[at + 4]) == 1 ? 2 : 1);
  node->value = Align4(p + 2);
  node->valueSize = valueSize;
  if (valueSize > 0 && (node->value > node->end || valueSize > node->end - node->value)) return false;
  node->children = Align4(node->value + valueSize);
  return true;
}

bool SameKey(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

// The first child of parent named key.
bool FindChild(const std::vector<uint8_t>& block, const Node& parent, const char* key, Node* child) {
  for (size_t at = parent.children; at < parent.end; at = Align4(child->end)) {
    if (!ParseNode(block, at, parent.end, child)) return false;
    if (SameKey(child->key, key)) return true;
  }
  return false;
}

bool ParseRoot(const std::vector<uint8_t>& block, Node* root) {
  return ParseNode(block, 0, block.size(), root) && SameKey(root->key, "VS_VERSION_INFO");
}

}  // namespace

ResourceLookup FindResourceById(const ReadAt& read, uint64_t fileSize, uint32_t type, uint32_t id) {
  PeImage image(read, fileSize);
  uint32_t root;
  if (!image.ReadHeaders(&root)) return ResourceLookup::kNotAnImage;
  if (root == 0) return ResourceLookup::kMissing;
  // Offsets inside the resource directory count from its start: type, then name, then at
  // least one language.
  std::vector<uint8_t> entries;
  uint32_t named, count, offset;
  if (!ReadDirectory(image, root, &entries, &named, &count) || !FindIdEntry(entries, named, count, type, &offset) ||
      !(offset & kSubdirectory))
    return ResourceLookup::kMissing;
  if (!ReadDirectory(image, uint64_t{root} + (offset & ~kSubdirectory), &entries, &named, &count) ||
      !FindIdEntry(entries, named, count, id, &offset) || !(offset & kSubdirectory))
    return ResourceLookup::kMissing;
  if (!ReadDirectory(image, uint64_t{root} + (offset & ~kSubdirectory), &entries, &named, &count))
    return ResourceLookup::kMissing;
  return ResourceLookup::kFound;
}

bool ReadVersionResource(const ReadAt& read, uint64_t fileSize, std::vector<uint8_t>* block) {
  PeImage image(read, fileSize);
  uint32_t root;
  if (!image.ReadHeaders(&root) || root == 0) return false;
  // Offsets inside the resource directory count from its start.
  std::vector<uint8_t> entries;
  uint32_t named, count;
  if (!ReadDirectory(image, root, &entries, &named, &count)) return false;
  uint32_t offset = 0;
  bool found = false;
  for (uint32_t i = named; i < count && !found; ++i) {
    uint32_t name = U32(&entries[i * 8]);
    offset = U32(&entries[i * 8 + 4]);
    found = !(name & kNamed) && name == kVersionType;
  }
  if (!found || !(offset & kSubdirectory)) return false;
  // The first name, then its first language.
  if (!ReadDirectory(image, uint64_t{root} + (offset & ~kSubdirectory), &entries, &named, &count)) return false;
  offset = U32(&entries[4]);
  if (!(offset & kSubdirectory)) return false;
  if (!ReadDirectory(image, uint64_t{root} + (offset & ~kSubdirectory), &entries, &named, &count)) return false;
  offset = U32(&entries[4]);
  if (offset & kSubdirectory) return false;
  uint8_t data[16];  // the data entry: RVA, size, code page, reserved
  if (!image.ReadRva(uint64_t{root} + offset, data, sizeof data)) return false;
  uint32_t size = U32(data + 4);
  if (size < 6) return false;
  block->resize(size < kMaxBlock ? size : kMaxBlock);
  return image.ReadRva(U32(data), block->data(), static_cast<uint32_t>(block->size()));
}

bool BlockFileVersion(const std::vector<uint8_t>& block, uint32_t* versionMs, uint32_t* versionLs) {
  Node root;
  if (!ParseRoot(block, &root) || root.valueSize < kFixedInfoSize) return false;
  const uint8_t* info = &block[root.value];
  if (U32(info) != kFixedInfoSignature) return false;
  *versionMs = U32(info + 8);
  *versionLs = U32(info + 12);
  return true;
}

bool BlockLanguage(const std::vector<uint8_t>& block, uint16_t* language) {
  Node root, var, translation;
  if (!ParseRoot(block, &root) || !FindChild(block, root, "VarFileInfo", &var) ||
      !FindChild(block, var, "Translation", &translation) || translation.valueSize < 4)
    return false;
  *language = U16(&block[translation.value]);
  return true;
}

}  // namespace sim
