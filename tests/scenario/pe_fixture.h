// Small PE files with a version resource, built byte by byte for the version resource tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pe_fixture {

// One node of a version block. type 1: value is text and wValueLength counts its characters.
struct Node {
  std::string key;
  std::vector<uint8_t> value;
  uint16_t type;
  std::vector<Node> children;
};

std::vector<uint8_t> NodeBytes(const Node& node);
// VS_FIXEDFILEINFO with that file version (and the same product version).
std::vector<uint8_t> FixedInfo(uint32_t versionMs, uint32_t versionLs);
// A text value with its terminating NUL, as UTF-16.
std::vector<uint8_t> Text(const std::string& text);
// VS_VERSIONINFO with fixed info, a StringFileInfo table and \VarFileInfo\Translation.
Node VersionInfo(uint32_t versionMs, uint32_t versionLs, uint16_t language, uint16_t codePage);

struct Options {
  bool pe32plus = false;
  bool otherTypes = false;  // a named type and an icon type before the version type
  // The resource the block is stored as: by default the version resource (type 16, name 1).
  uint16_t resourceType = 16;
  uint16_t resourceName = 1;
};

// Where the fields that the tests damage are.
struct Layout {
  size_t peHeader;       // "PE\0\0"
  size_t optionalHeader;
  size_t resourceDirectory;  // its data directory entry (RVA, size)
  size_t sectionTable;
  size_t resources;      // file offset of the resource section
  size_t typeEntry;      // the root entry of type 16
  size_t nameEntry;      // the first entry below it
  size_t languageEntry;  // the first entry below that
  size_t dataEntry;
  size_t block;          // the VS_VERSIONINFO block
};

// A PE32 (or PE32+) file with one section, .rsrc, that holds the block as its one resource (the
// version resource, name 1, unless the options name another; the given language). The file ends where the block ends.
std::vector<uint8_t> BuildPe(const std::vector<uint8_t>& block, uint16_t language = 0x0409, Options options = {},
                             Layout* layout = nullptr);

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

}  // namespace pe_fixture
