/*
 * Builds a PE32 image in memory for tests. Build places sections one after another with 0x1000
 * alignment in memory and 0x200 on disk, and encodes the resource section once its RVA is known.
 * It then fills the DOS, file and optional headers, the section table, and the resource,
 * relocation and certificate directories. StubResources supplies a small resource set, built with
 * Bitmap and Group, in which two icon groups share one icon. IcoFile wraps the same kind of bitmap
 * in an .ico file.
 */
#include "builder/pe_stub.h"

namespace pestub {

namespace {

// Little-endian store; the caller must already have sized b to hold it.
void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v);
  b[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& b, size_t at, uint32_t v) {
  Put16(b, at, static_cast<uint16_t>(v));
  Put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
// Rounds up to a multiple of a: Align(0x180, 0x200) is 0x200, and Align(0x200, 0x200) stays 0x200.
uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// Every stub resource uses numeric type and name in language 0x409, with 0 for the fourth field.
builder::Resource Make(uint16_t type, uint16_t name, std::string data) {
  return builder::Resource{builder::ResourceKey::Id(type), builder::ResourceKey::Id(name), builder::ResourceKey::Id(0x409),
                           0, std::move(data)};
}

// A 40-byte BITMAPINFOHEADER followed by pixel and mask bytes derived from seed. The height field
// is doubled because icon bitmaps stack the colour image and the AND mask.
std::string Bitmap(int width, int height, int bits, int seed) {
  std::string b(40, '\0');
  Put32(b, 0, 40);
  Put32(b, 4, static_cast<uint32_t>(width));
  Put32(b, 8, static_cast<uint32_t>(height * 2));
  Put16(b, 12, 1);
  Put16(b, 14, static_cast<uint16_t>(bits));
  // Rows are padded to 4 bytes. A 32x32 image at 32 bits gives 128 * 32 = 4096 pixel bytes and 4 *
  // 32 = 128 mask bytes, so the whole bitmap is 4264 bytes.
  size_t pixels = static_cast<size_t>((width * bits + 31) / 32 * 4 * height);
  size_t mask = static_cast<size_t>((width + 31) / 32 * 4 * height);
  for (size_t i = 0; i < pixels + mask; ++i) b.push_back(static_cast<char>(seed * 31 + i * 7));
  return b;
}

// An icon group directory: reserved 0, type 1, and a count, then one 14-byte entry per icon that
// ends with the icon's resource id instead of a file offset.
std::string Group(const std::vector<std::pair<uint16_t, std::string>>& icons) {
  std::string g(6, '\0');
  Put16(g, 2, 1);
  Put16(g, 4, static_cast<uint16_t>(icons.size()));
  for (const auto& icon : icons) {
    std::string e(14, '\0');
    e[0] = 32;
    e[1] = 32;
    Put16(e, 4, 1);
    Put16(e, 6, 32);
    // The entry's byte count must equal the icon resource's data size.
    Put32(e, 8, static_cast<uint32_t>(icon.second.size()));
    Put16(e, 12, icon.first);
    g += e;
  }
  return g;
}

}  // namespace

// Icon 2 appears in both groups, so tests can check how a shared icon is handled.
std::vector<builder::Resource> StubResources() {
  std::string icon1 = Bitmap(32, 32, 32, 1), icon2 = Bitmap(32, 32, 32, 2), icon3 = Bitmap(32, 32, 32, 3);
  std::vector<builder::Resource> r = {
      Make(3, 1, icon1), Make(3, 2, icon2), Make(3, 3, icon3),
      Make(14, 800, Group({{1, icon1}, {2, icon2}})), Make(14, 900, Group({{2, icon2}, {3, icon3}})),
      Make(16, 1, "stub version block"),  // replaced whole; its content is not read
      Make(24, 1, "<assembly>the stub's manifest</assembly>"),
      Make(5, 112, std::string("dialog template 112\0\x01\x02", 22)),
  };
  // The one resource named by strings, both type and name, rather than by numeric ids.
  builder::Resource named;
  named.type.named = named.name.named = true;
  named.type.name = u"WIDG";
  named.name.name = u"DATA";
  named.language = builder::ResourceKey::Id(0x409);
  named.data = "named resource data";
  r.push_back(named);
  return r;
}

std::string Build(const std::vector<builder::Resource>& resources, const Options& options, Layout* layout) {
  const uint32_t fileAlign = 0x200, sectionAlign = 0x1000;
  struct Section {
    const char* name;
    std::string data;
    uint32_t characteristics;
    uint32_t rva = 0, offset = 0;
  };
  std::vector<Section> sections;
  // Code section characteristics (code, execute, read); the 0xCC filler is never run.
  sections.push_back({".text", std::string(0x180, '\xCC'), 0x60000020});
  sections.push_back({".rsrc", "", 0x40000040});
  // Optional .data is placed after .rsrc, so it sits behind the resources in both RVA and file
  // order.
  if (options.dataAfterResources) sections.push_back({".data", std::string(0x40, 'd'), 0xC0000040});
  std::string relocations;
  for (int i = 0; i < 0x30; ++i) relocations.push_back(static_cast<char>(0x10 + i));
  if (options.relocations) sections.push_back({".reloc", relocations, 0x42000040});

  // The PE header is at 0x80, the optional header 24 bytes later, and the section table after the
  // 224-byte PE32 optional header, at 0x178.
  const size_t pe = 0x80, optional = pe + 24, table = optional + 224;
  // The first section starts at RVA 0x1000 and file offset 0x400. With default options, .text
  // takes 0x1000/0x400, .rsrc 0x2000/0x600, and .reloc follows .rsrc's aligned size.
  uint32_t rva = sectionAlign, offset = 0x400;
  for (Section& s : sections) {
    s.rva = rva;
    s.offset = offset;
    // The resource section is encoded only here, after its RVA is fixed, and that RVA is passed to
    // the encoder.
    if (std::string(s.name) == ".rsrc") s.data = builder::EncodeResourceSection(resources, s.rva);
    rva += Align(static_cast<uint32_t>(s.data.size()), sectionAlign);
    offset += Align(static_cast<uint32_t>(s.data.size()), fileAlign);
  }
  // After the loop, offset is the end of the last section's raw data and rva is the image's size
  // in memory.
  std::string image(offset, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // e_lfanew, the field at 0x3C that points the loader at the PE header.
  Put32(image, 0x3C, pe);
  Put32(image, pe, 0x00004550);
  Put16(image, pe + 4, 0x014C);
  Put16(image, pe + 6, static_cast<uint16_t>(sections.size()));
  Put16(image, pe + 20, 224);
  // Characteristics: executable image, 32-bit machine.
  Put16(image, pe + 22, 0x0102);
  Put16(image, optional, 0x10B);
  uint32_t initialized = 0;
  // Sums the aligned raw sizes of sections flagged as initialized data; .text is left out.
  for (const Section& s : sections)
    if (s.characteristics & 0x40) initialized += Align(static_cast<uint32_t>(s.data.size()), fileAlign);
  Put32(image, optional + 8, initialized);
  Put32(image, optional + 16, sectionAlign);  // entry point
  Put32(image, optional + 28, 0x400000);      // image base
  Put32(image, optional + 32, sectionAlign);
  Put32(image, optional + 36, fileAlign);
  Put16(image, optional + 48, 4);  // subsystem version
  // SizeOfImage is the next free RVA after all sections, and SizeOfHeaders is 0x400.
  Put32(image, optional + 56, rva);
  Put32(image, optional + 60, 0x400);
  Put32(image, optional + 64, kChecksum);
  Put16(image, optional + 68, 2);  // GUI
  // All 16 data directories are declared, though only resources, certificates and relocations get
  // entries.
  Put32(image, optional + 92, 16);
  const size_t directories = optional + 96;
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& s = sections[i];
    size_t at = table + 40 * i;
    // Section names are at most 6 characters here, so they fit the 8-byte name field and keep its
    // zero padding.
    for (size_t c = 0; s.name[c]; ++c) image[at + c] = s.name[c];
    Put32(image, at + 8, static_cast<uint32_t>(s.data.size()));
    Put32(image, at + 12, s.rva);
    Put32(image, at + 16, Align(static_cast<uint32_t>(s.data.size()), fileAlign));
    Put32(image, at + 20, s.offset);
    Put32(image, at + 36, s.characteristics);
    // Places the section's data at its file offset; the alignment padding stays zero.
    image.replace(s.offset, s.data.size(), s.data);
    std::string name = s.name;
    if (name == ".rsrc") {
      // Data directory 2 is the resource table.
      Put32(image, directories + 8 * 2, s.rva);
      Put32(image, directories + 8 * 2 + 4, static_cast<uint32_t>(s.data.size()));
      if (layout) {
        layout->resourceRva = s.rva;
        layout->resourceOffset = s.offset;
      }
    } else if (name == ".reloc") {
      // Data directory 5 is the base relocation table.
      Put32(image, directories + 8 * 5, s.rva);
      Put32(image, directories + 8 * 5 + 4, static_cast<uint32_t>(s.data.size()));
    }
  }
  if (options.signedImage) {
    // Directory 4, the certificate table, holds a file offset rather than an RVA. It points at 8
    // bytes appended after the last section.
    Put32(image, directories + 8 * 4, offset);
    Put32(image, directories + 8 * 4 + 4, 8);
    image += std::string(8, '\x55');
  }
  // The trailer comes after any certificate bytes, so it stays the final part of the file.
  image += options.trailer;
  if (layout) {
    layout->optionalHeader = optional;
    layout->sectionTable = table;
    layout->relocationData = relocations;
  }
  return image;
}

std::string IcoFile(const std::vector<IcoImage>& images, int seed) {
  std::string head(6, '\0'), body;
  Put16(head, 2, 1);
  Put16(head, 4, static_cast<uint16_t>(images.size()));
  // The image data starts after the 6-byte header and one 16-byte entry per image. Each entry's
  // offset adds the size of the bitmaps written before it.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    const IcoImage& im = images[i];
    std::string data = Bitmap(im.width, im.height, im.bits, seed + static_cast<int>(i));
    std::string e(16, '\0');
    // Sizes of 256 or more are written as 0, as the .ico format requires for its one-byte fields.
    e[0] = static_cast<char>(im.width >= 256 ? 0 : im.width);
    e[1] = static_cast<char>(im.height >= 256 ? 0 : im.height);
    Put16(e, 4, 1);
    Put16(e, 6, static_cast<uint16_t>(im.bits));
    Put32(e, 8, static_cast<uint32_t>(data.size()));
    Put32(e, 12, offset + static_cast<uint32_t>(body.size()));
    head += e;
    body += data;
  }
  return head + body;
}

}  // namespace pestub
