/*
 * Builds small PE images for tests, byte by byte. Put16 and Put32 write little-endian values and
 * grow the vector as needed, so callers can fill fields in any order. NodeBytes turns a Node tree
 * into version-block bytes, and VersionInfo builds such a tree from FixedInfo and Text values.
 * BuildPe wraps any block in a one-section image whose resource tree leads to it. It reports the
 * offsets of the fields it wrote in a Layout, so tests can damage those fields.
 */
#include "scenario/pe_fixture.h"

namespace pe_fixture {

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  // Resizing zero-fills any gap, so a field may be written past the current end.
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  Put16(bytes, at, static_cast<uint16_t>(value));
  Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

namespace {

void Align4(std::vector<uint8_t>& bytes) {
  while (bytes.size() % 4) bytes.push_back(0);
}

}  // namespace

std::vector<uint8_t> NodeBytes(const Node& node) {
  // The six header bytes (length, value length, type) are reserved now and filled in at the end,
  // once the length is known.
  std::vector<uint8_t> out(6);
  // Each character becomes a UTF-16 unit by adding a zero high byte, which is correct only for
  // ASCII keys.
  for (char c : node.key) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
  out.insert(out.end(), {0, 0});
  Align4(out);
  out.insert(out.end(), node.value.begin(), node.value.end());
  for (const Node& child : node.children) {
    Align4(out);
    std::vector<uint8_t> bytes = NodeBytes(child);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  // The length covers the header, key, value and all children, but no padding after the last
  // child, and it is truncated to 16 bits. For type 1 the value length counts two-byte units:
  // Text("Widget") is 14 bytes, so it gives 7.
  Put16(out, 0, static_cast<uint16_t>(out.size()));
  Put16(out, 2, static_cast<uint16_t>(node.type == 1 ? node.value.size() / 2 : node.value.size()));
  Put16(out, 4, node.type);
  return out;
}

std::vector<uint8_t> FixedInfo(uint32_t versionMs, uint32_t versionLs) {
  // Thirteen 32-bit fields make 52 bytes. The file-version and product-version pairs both receive
  // versionMs and versionLs.
  std::vector<uint8_t> info(52);
  const uint32_t fields[] = {0xFEEF04BD, 0x00010000, versionMs, versionLs, versionMs, versionLs,
                             0x3F,       0,          0x00040004, 1,       0,         0, 0};
  for (size_t i = 0; i < 13; ++i) Put32(info, i * 4, fields[i]);
  return info;
}

std::vector<uint8_t> Text(const std::string& text) {
  std::vector<uint8_t> out;
  for (char c : text) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
  out.insert(out.end(), {0, 0});
  return out;
}

Node VersionInfo(uint32_t versionMs, uint32_t versionLs, uint16_t language, uint16_t codePage) {
  std::vector<uint8_t> translation(4);
  Put16(translation, 0, language);
  Put16(translation, 2, codePage);
  // The string table key is fixed whatever language and codePage are passed; only the Translation
  // value uses them.
  Node strings{"StringFileInfo", {}, 1, {{"040904E4", {}, 1, {{"FileVersion", Text("1.2.3.4"), 1, {}},
                                                              {"ProductName", Text("Widget"), 1, {}}}}}};
  Node var{"VarFileInfo", {}, 1, {{"Translation", translation, 0, {}}}};
  return Node{"VS_VERSION_INFO", FixedInfo(versionMs, versionLs), 0, {strings, var}};
}

std::vector<uint8_t> BuildPe(const std::vector<uint8_t>& block, uint16_t language, Options options, Layout* layout) {
  Layout l;
  std::vector<uint8_t> pe(64);
  pe[0] = 'M';
  pe[1] = 'Z';
  l.peHeader = 0x40;
  // The pointer at 0x3C names offset 0x40, right after the 64-byte DOS header, where the PE
  // signature goes.
  Put32(pe, 0x3C, static_cast<uint32_t>(l.peHeader));
  Put32(pe, l.peHeader, 0x00004550);
  size_t file = l.peHeader + 4;
  uint16_t optionalSize = options.pe32plus ? 240 : 224;
  Put16(pe, file, options.pe32plus ? 0x8664 : 0x014C);
  Put16(pe, file + 2, 1);  // one section
  Put16(pe, file + 16, optionalSize);
  Put16(pe, file + 18, 0x0102);
  l.optionalHeader = file + 20;
  // The data directories follow 96 (PE32) or 112 (PE32+) bytes of optional header, and their count
  // sits in the four bytes just before them. The resource entry is the third, at 8 bytes each,
  // hence +16.
  size_t directories = l.optionalHeader + (options.pe32plus ? 112 : 96);
  Put16(pe, l.optionalHeader, options.pe32plus ? 0x20B : 0x10B);
  Put32(pe, directories - 4, 16);  // NumberOfRvaAndSizes
  l.resourceDirectory = directories + 2 * 8;
  l.sectionTable = l.optionalHeader + optionalSize;
  // Resource bytes start at file offset 0x200 and are mapped at RVA 0x1000, so an offset o inside
  // r has RVA 0x1000 + o.
  l.resources = 0x200;
  const uint32_t rva = 0x1000;

  // The resource tree: root, type, name, language, data entry, then the block.
  std::vector<uint8_t> r;
  // Writes only the named and ID entry counts of a 16-byte directory header. Its other fields stay
  // zero, and its entries follow at +16, 8 bytes each.
  auto directory = [&r](size_t at, uint16_t named, uint16_t ids) {
    Put16(r, at + 12, named);
    Put16(r, at + 14, ids);
  };
  size_t at = 0;
  if (options.otherTypes) {
    // The root has one named and two ID entries, at 16, 24 and 32. The named and icon types share
    // the empty directory at 0x48, whose 16 bytes end at 0x58.
    directory(0, 1, 2);
    Put32(r, 16, 0x80000000u | 0xC0);  // a named type; its name is at 0xC0
    Put32(r, 20, 0x80000000u | 0x48);  // ... and its directory, the same as the icon's below
    Put32(r, 24, 3);                   // RT_ICON
    Put32(r, 28, 0x80000000u | 0x48);
    Put32(r, 32, options.resourceType);
    l.typeEntry = 32;
    directory(0x48, 0, 0);  // an empty directory
    at = 0x58;
  } else {
    directory(0, 0, 1);
    Put32(r, 16, options.resourceType);
    l.typeEntry = 16;
    at = 0x18;
  }
  // The high bit marks a subdirectory offset; the language entry has none, so it points at a data
  // entry. Each level takes 0x18 bytes. Without otherTypes that puts the name directory at 0x18,
  // the language directory at 0x30, the data entry at 0x48 and the block at 0x58.
  Put32(r, l.typeEntry + 4, 0x80000000u | static_cast<uint32_t>(at));
  directory(at, 0, 1);
  l.nameEntry = at + 16;
  Put32(r, l.nameEntry, options.resourceName);
  Put32(r, l.nameEntry + 4, 0x80000000u | static_cast<uint32_t>(at + 0x18));
  directory(at + 0x18, 0, 1);
  l.languageEntry = at + 0x18 + 16;
  Put32(r, l.languageEntry, language);
  Put32(r, l.languageEntry + 4, static_cast<uint32_t>(at + 0x30));
  l.dataEntry = at + 0x30;
  // With otherTypes the data entry ends at 0x98, but the block moves to 0xD0, leaving room for the
  // type name at 0xC0.
  size_t blockAt = options.otherTypes ? 0xD0 : at + 0x40;
  Put32(r, l.dataEntry, rva + static_cast<uint32_t>(blockAt));
  Put32(r, l.dataEntry + 4, static_cast<uint32_t>(block.size()));
  if (options.otherTypes) {
    Put16(r, 0xC0, 4);  // the type's name, "WIDG", as a counted UTF-16 string
    for (int i = 0; i < 4; ++i) Put16(r, 0xC2 + 2 * i, static_cast<uint16_t>("WIDG"[i]));
  }
  r.resize(blockAt);
  r.insert(r.end(), block.begin(), block.end());

  Put32(pe, l.resourceDirectory, rva);
  Put32(pe, l.resourceDirectory + 4, static_cast<uint32_t>(r.size()));
  const char name[8] = ".rsrc";
  pe.resize(l.sectionTable + 40);
  for (int i = 0; i < 8; ++i) pe[l.sectionTable + i] = static_cast<uint8_t>(name[i]);
  Put32(pe, l.sectionTable + 8, static_cast<uint32_t>(r.size()));   // VirtualSize
  Put32(pe, l.sectionTable + 12, rva);                              // VirtualAddress
  Put32(pe, l.sectionTable + 16, static_cast<uint32_t>(r.size()));  // SizeOfRawData
  Put32(pe, l.sectionTable + 20, static_cast<uint32_t>(l.resources));
  Put32(pe, l.sectionTable + 36, 0x40000040);  // initialized data, readable
  pe.resize(l.resources);
  pe.insert(pe.end(), r.begin(), r.end());
  // These offsets were relative to r; adding the section's file offset turns them into file
  // offsets for the Layout.
  l.typeEntry += l.resources;
  l.nameEntry += l.resources;
  l.languageEntry += l.resources;
  l.dataEntry += l.resources;
  l.block = l.resources + blockAt;
  if (layout) *layout = l;
  return pe;
}

}  // namespace pe_fixture
