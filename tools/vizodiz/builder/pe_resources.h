// The resources of a PE image as a flat list (type, name, language, data), read from an image's
// resource directory and written back as the content of a resource section. The image is
// untrusted: every offset, count and length is checked, and a damaged directory throws
// BuildError.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "builder/pe_image.h"

namespace builder {

// A type, name or language: a number or a UTF-16 name.
struct ResourceKey {
  bool named = false;
  uint16_t id = 0;
  std::u16string name;

  static ResourceKey Id(uint16_t id) { return ResourceKey{false, id, {}}; }
  bool Is(uint16_t number) const { return !named && id == number; }
  // Named keys first, in the order of their UTF-16 code units, then numbers in ascending order:
  // the order a resource directory keeps its entries in.
  bool operator<(const ResourceKey& other) const;
  bool operator==(const ResourceKey& other) const { return named == other.named && id == other.id && name == other.name; }
  std::string Describe() const;  // "800" or "\"NAME\""
};

struct Resource {
  ResourceKey type, name, language;
  uint32_t codePage = 0;
  std::string data;
};

constexpr uint16_t kIconResource = 3;        // RT_ICON
constexpr uint16_t kGroupIconResource = 14;  // RT_GROUP_ICON
constexpr uint16_t kVersionResource = 16;    // RT_VERSION

// Every resource of the image, in directory order; empty when the image has no resources.
std::vector<Resource> ReadResources(const std::string& image);
std::vector<Resource> ReadResources(const std::string& image, const PeHeaders& headers);

// The content of a resource section placed at sectionRva: the directory tables, the data
// entries, the names, then the data, each piece on an 8-byte boundary.
std::string EncodeResourceSection(std::vector<Resource> resources, uint32_t sectionRva);

}  // namespace builder
