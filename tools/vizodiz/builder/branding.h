// The publisher's branding of the setup file: the icon and the version resource written into
// the stub's copy in place of the stub's own, and read back for `vizodiz info`.
#pragma once
#include <stdint.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "builder/pe_resources.h"

namespace builder {

// The texts are UTF-8; an absent one leaves its value out of the version resource.
struct Branding {
  std::optional<std::string> icon;  // an .ico file
  std::string productName;
  std::optional<std::string> publisher, version, description, copyright;
  uint16_t versionNumbers[4] = {0, 0, 0, 0};  // major, minor, release, build from `version`
};

// One image of an .ico file, or of an icon group: its directory entry and its data (a
// BITMAPINFOHEADER bitmap or a PNG file).
struct IconImage {
  uint8_t width = 0, height = 0, colours = 0;  // 0 width or height: 256
  uint16_t planes = 0, bitCount = 0;
  std::string data;
};

// The images of an .ico file; throws BuildError saying what is wrong with it.
std::vector<IconImage> ReadIconFile(const std::string& bytes);

// "major.minor.release.build" from the start of a version text: one to four numbers of at most
// 65535 separated by dots; what follows them must not start with a digit or a dot ("2.1 beta",
// "3.0-rc1"). False with *why when the text does not start so.
bool ParseVersionNumbers(const std::string& text, uint16_t numbers[4], std::string* why);

// The VS_VERSIONINFO block: the fixed file info (file and product version from the numbers, an
// application for 32-bit Windows) and, in language 0x0409 with Unicode texts, CompanyName,
// FileDescription, FileVersion, ProductName, ProductVersion, LegalCopyright, OriginalFilename.
std::string EncodeVersionBlock(const Branding& branding, const std::string& originalFilename);

// The stub with its main icon group (800, or the first group) and its icons replaced by the
// branding's icon when it has one, and its version resource replaced; every other resource is
// kept. The image checksum field is left 0 for the writer to fill in over the whole file.
std::string BrandImage(const std::string& stub, const Branding& branding, const std::string& originalFilename);

// What the setup program shows of itself, read back from its image.
struct ImageBrandingInfo {
  bool hasIcon = false;
  ResourceKey iconGroup;
  std::vector<std::string> iconImages;  // "32x32, 32 bits per pixel" or "256x256, PNG, 32 bits per pixel"
  bool hasVersion = false;
  uint16_t fileVersion[4] = {0, 0, 0, 0}, productVersion[4] = {0, 0, 0, 0};
  std::vector<std::pair<std::string, std::string>> strings;  // of the first string table, UTF-8
};
// Throws BuildError when the image or its resources are damaged.
ImageBrandingInfo ReadImageBranding(const std::string& image);

}  // namespace builder
