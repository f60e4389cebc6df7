// A small PE32 program image for the builder's branding tests, laid out as the linker lays out
// the installer stub: a code section, the resource section, then the base relocation section,
// with real alignments and a checksum.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "builder/pe_resources.h"

namespace pestub {

struct Options {
  bool relocations = true;          // a .reloc section after .rsrc
  bool dataAfterResources = false;  // a .data section after .rsrc, which nothing may move
  bool signedImage = false;         // a certificate table entry
  std::string trailer;              // bytes after the last section
};

// Where the tests find things in the image.
struct Layout {
  size_t optionalHeader = 0;
  size_t sectionTable = 0;
  uint32_t resourceRva = 0, resourceOffset = 0;
  std::string relocationData;  // the .reloc section's file data
};

constexpr uint32_t kChecksum = 0x1234;  // the checksum field of the built image

std::string Build(const std::vector<builder::Resource>& resources, const Options& options = {}, Layout* layout = nullptr);

// The resources of the installer stub in small: icon group 800 (icons 1 and 2), icon group 900
// (icons 2 and 3: icon 2 is shared), a version resource, the manifest (type 24), dialog 112 and
// a named type "WIDG" with a named resource "DATA"; all in language 0x0409.
std::vector<builder::Resource> StubResources();

// An .ico file of the images: each (width, height, bits) a BITMAPINFOHEADER bitmap with
// distinct pixel bytes (seed).
struct IcoImage {
  int width, height, bits;
};
std::string IcoFile(const std::vector<IcoImage>& images, int seed = 1);

}  // namespace pestub
