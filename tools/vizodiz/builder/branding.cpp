/*
 * Writes a setup's branding into a stub executable's resources and reads branding back out of an
 * image. BrandImage reads the stub's resources, can swap the main icon group for the images of an
 * .ico file, replaces every version resource with one that EncodeVersionBlock builds from the
 * Branding fields, and re-encodes the resource section at its address. ReadImageBranding goes the
 * other way: it chooses the main icon group in the same way, describes each of its images, and
 * parses the version block's fixed info and first string table with ParseNode and Children. The
 * small helpers read little-endian values and convert text between UTF-8 and UTF-16.
 */
#include "builder/branding.h"

#include <algorithm>
#include <set>

#include "builder/builder.h"
#include "builder/bytes.h"
#include "wizard/main_window.h"

namespace builder {

namespace {

// Little-endian, with no bounds check: callers must first confirm that at + 1 lies inside b.
uint16_t GetU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t GetU32(const std::string& b, size_t at) { return GetU16(b, at) | static_cast<uint32_t>(GetU16(b, at + 2)) << 16; }
// Used only for PNG header fields, which PNG stores most significant byte first.
uint32_t GetU32BigEndian(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
}

constexpr uint16_t kEnglishUs = 0x0409;
constexpr uint16_t kUnicodeCodePage = 1200;
constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr uint32_t kFixedInfoSize = 52;
constexpr size_t kIconDirEntrySize = 16;   // in an .ico file
constexpr size_t kGroupEntrySize = 14;     // in an icon group resource
// The literal also carries a terminating NUL, which is why every comparison passes 8 explicitly.
constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

std::u16string Utf16(const std::string& utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Counts continuation bytes from the lead byte: 110xxxxx gives 1, 1110xxxx gives 2 and
    // 11110xxx gives 3; a stray continuation byte or a lead of 0xF8 and above gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A lead byte needs all its continuation bytes inside the text: a 2-byte character starting at
    // i needs i + 1 < size.
    if (extra < 0 || (extra > 0 && i + extra >= utf8.size())) throw BuildError("a text is not valid UTF-8");
    // Keeps the lead byte's payload bits: mask 0x1F for one extra byte, 0x0F for two and 0x07 for
    // three.
    uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      unsigned char d = static_cast<unsigned char>(utf8[i + k]);
      if ((d & 0xC0) != 0x80) throw BuildError("a text is not valid UTF-8");
      cp = cp << 6 | (d & 0x3F);
    }
    i += extra + 1;
    if (cp > 0x10FFFF) throw BuildError("a text is not valid UTF-8");
    // Above the BMP a character becomes a surrogate pair: for U+1F600, cp - 0x10000 is 0xF600,
    // giving 0xD83D then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    // A high surrogate followed by a low one is joined into one code point. Any unpaired surrogate
    // becomes U+FFFD, so the output is always well-formed UTF-8.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | cp >> 6);
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | cp >> 12);
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | cp >> 18);
      out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// One node of a version block: wLength, wValueLength, wType (1: text, 0: binary), the key with
// its NUL, the value on a 32-bit boundary, then each child on a 32-bit boundary.
std::string VersionNode(const std::string& key, const std::string& value, uint16_t valueLength, uint16_t type,
                        const std::vector<std::string>& children) {
  ByteWriter w;
  // Placeholder for wLength, patched at the end once the node's size, including its children, is
  // known.
  w.U16(0);
  w.U16(valueLength);
  w.U16(type);
  for (char16_t c : Utf16(key)) w.U16(c);
  w.U16(0);
  w.Align4();
  w.Raw(value);
  for (const std::string& child : children) {
    w.Align4();
    w.Raw(child);
  }
  // wLength is 16 bits, and it covers every nested child, so the check comes only after all
  // children have been appended.
  if (w.Size() > 0xFFFF) throw BuildError("the version resource's texts are too long (more than 64 KB in all)");
  w.PutU16(0, static_cast<uint16_t>(w.Size()));
  return w.Take();
}

std::string StringNode(const std::string& key, const std::string& text) {
  std::u16string wide = Utf16(text);
  // ReadImageBranding stops a text at its first NUL, so an embedded NUL would silently cut the
  // text short.
  if (wide.find(u'\0') != std::u16string::npos) throw BuildError("the version text " + key + " holds a NUL character");
  ByteWriter value;
  for (char16_t c : wide) value.U16(c);
  // For a text node, valueLength counts UTF-16 units including the terminator: "1.0" gives 4.
  value.U16(0);
  if (wide.size() + 1 > 0xFFFF) throw BuildError("the version text " + key + " is too long");
  return VersionNode(key, value.Take(), static_cast<uint16_t>(wide.size() + 1), 1, {});
}

// A parsed version block node (the reading side of VersionNode).
struct Node {
  // One past the node's last byte (its start plus wLength).
  size_t end;
  std::u16string key;
  // The byte offset of the value within the block, and its size in bytes.
  size_t value, valueSize;
  bool text;
  // Where the first child may begin: the value's end rounded up to 4, but never beyond end.
  size_t children;
};

size_t Align4(size_t v) { return (v + 3) & ~size_t{3}; }

bool ParseNode(const std::string& block, size_t at, size_t limit, Node* node) {
  // at > limit is tested first so that limit - at cannot wrap.
  if (at > limit || limit - at < 6) return false;
  size_t length = GetU16(block, at);
  if (length < 6 || length > limit - at) return false;
  node->end = at + length;
  node->key.clear();
  size_t p = at + 6;
  for (;; p += 2) {
    // The key's NUL terminator must lie inside the node; a key that runs to the end fails the
    // parse.
    if (node->end < p + 2) return false;
    char16_t c = GetU16(block, p);
    if (c == 0) break;
    node->key += c;
  }
  node->text = GetU16(block, at + 4) == 1;
  // A text node's wValueLength counts UTF-16 units, so it is doubled to get bytes; a binary node's
  // already counts bytes.
  node->valueSize = GetU16(block, at + 2) * (node->text ? 2u : 1u);
  node->value = Align4(p + 2);
  // For example, a text "1.0" whose length is given as 8 bytes becomes 16 bytes here and may
  // overrun the node; in that case it is trimmed to the even number of bytes that remain.
  if (node->valueSize > 0 && (node->value > node->end || node->valueSize > node->end - node->value)) {
    // Some writers count a text's length in bytes: keep what the node holds.
    if (node->text && node->value <= node->end) node->valueSize = (node->end - node->value) & ~size_t{1};
    else return false;
  }
  // The min stops padding from pushing the children offset past end, so Children then simply finds
  // none.
  node->children = std::min(node->end, Align4(node->value + node->valueSize));
  return true;
}

// The children of a node, in order; false when one is damaged.
bool Children(const std::string& block, const Node& parent, std::vector<Node>* out) {
  out->clear();
  for (size_t at = parent.children; at < parent.end;) {
    Node child;
    if (!ParseNode(block, at, parent.end, &child)) return false;
    out->push_back(child);
    // Each wLength is at least 6, so this always moves forward; the next sibling starts on a
    // 4-byte boundary.
    at = Align4(child.end);
  }
  return true;
}

// One entry of an icon group directory. It has the same fields as an .ico directory entry, except
// that a resource id replaces the file offset.
struct GroupEntry {
  IconImage entry;  // the directory fields; data empty
  uint32_t bytes;
  uint16_t id;
};

std::vector<GroupEntry> ReadGroup(const std::string& data) {
  // The reserved word must be 0 and the type must be 1 (icon), as in an .ico file.
  if (data.size() < 6 || GetU16(data, 0) != 0 || GetU16(data, 2) != 1)
    throw BuildError("an icon group resource is damaged: no icon directory");
  size_t count = GetU16(data, 4);
  // Entries are 14 bytes because the 2-byte icon id takes the place of an .ico entry's 4-byte
  // offset.
  if (data.size() < 6 + count * kGroupEntrySize) throw BuildError("an icon group resource is damaged: cut short");
  std::vector<GroupEntry> out;
  for (size_t i = 0; i < count; ++i) {
    size_t at = 6 + i * kGroupEntrySize;
    GroupEntry g;
    g.entry.width = static_cast<uint8_t>(data[at]);
    g.entry.height = static_cast<uint8_t>(data[at + 1]);
    g.entry.colours = static_cast<uint8_t>(data[at + 2]);
    g.entry.planes = GetU16(data, at + 4);
    g.entry.bitCount = GetU16(data, at + 6);
    g.bytes = GetU32(data, at + 8);
    g.id = GetU16(data, at + 12);
    out.push_back(g);
  }
  return out;
}

// What an icon image is, from its own header: size and bits per pixel.
std::string DescribeIconImage(const std::string& data) {
  if (data.size() >= 8 && data.compare(0, 8, kPngSignature, 8) == 0) {
    // IHDR holds the width at byte 16, the height at 20, the bit depth at 24 and the colour type
    // at 25, so at least 26 bytes are required.
    if (data.size() < 26 || data.compare(12, 4, "IHDR") != 0) return "PNG, damaged";
    // Samples per pixel for PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA;
    // 1 and 5 are undefined and map to 0. An RGBA image with depth 8 reports 32 bits.
    static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};  // by colour type
    unsigned type = static_cast<uint8_t>(data[25]);
    int channels = type < 7 ? kChannels[type] : 0;
    return std::to_string(GetU32BigEndian(data, 16)) + "x" + std::to_string(GetU32BigEndian(data, 20)) + ", PNG, " +
           (channels ? std::to_string(static_cast<uint8_t>(data[24]) * channels) + " bits per pixel" : "unknown colour type");
  }
  if (data.size() < 16 || GetU32(data, 0) < 40) return "damaged: neither a bitmap nor a PNG image";
  int32_t width = static_cast<int32_t>(GetU32(data, 4)), height = static_cast<int32_t>(GetU32(data, 8));
  // An icon bitmap's header height covers both the colour and mask bitmaps, so it is halved: a
  // header height of 64 describes a 32x32 image.
  return std::to_string(width) + "x" + std::to_string(height / 2) + ", " + std::to_string(GetU16(data, 14)) +
         " bits per pixel";
}

void ReplaceMainIcon(std::vector<Resource>* resources, const std::vector<IconImage>& images, uint16_t fallbackLanguage) {
  // The main icon: group 800, which the installer's window shows, or else the first group.
  const Resource* main = nullptr;
  for (const Resource& r : *resources)
    if (r.type.Is(kGroupIconResource) && (!main || (r.name.Is(kMainIconId) && !main->name.Is(kMainIconId)))) main = &r;
  // If the stub has no icon group, the new group is named kMainIconId and uses fallbackLanguage.
  ResourceKey name = main ? main->name : ResourceKey::Id(kMainIconId);
  ResourceKey language = main ? main->language : ResourceKey::Id(fallbackLanguage);

  std::set<uint16_t> replaced, stillUsed;
  for (const Resource& r : *resources) {
    if (!r.type.Is(kGroupIconResource)) continue;
    // Collects the ids used by the group being replaced and those used by any other group, so that
    // an icon shared with another group survives.
    for (const GroupEntry& g : ReadGroup(r.data)) (r.name == name ? replaced : stillUsed).insert(g.id);
  }
  // Drops the main group and the icons that only it used; other icons keep their ids.
  resources->erase(std::remove_if(resources->begin(), resources->end(),
                                  [&](const Resource& r) {
                                    if (r.type.Is(kGroupIconResource)) return r.name == name;
                                    return r.type.Is(kIconResource) && !r.name.named && replaced.count(r.name.id) &&
                                           !stillUsed.count(r.name.id);
                                  }),
                   resources->end());
  std::set<uint16_t> taken;
  for (const Resource& r : *resources)
    if (r.type.Is(kIconResource) && !r.name.named) taken.insert(r.name.id);

  ByteWriter group;
  group.U16(0);
  group.U16(1);
  group.U16(static_cast<uint16_t>(images.size()));
  // New icons take the lowest free ids starting at 1: with 1 and 2 still in use, three images get
  // 3, 4 and 5.
  uint16_t next = 1;
  for (const IconImage& image : images) {
    while (taken.count(next)) ++next;
    // next wraps to 0 only after passing 65535, which means every id is taken.
    if (next == 0) throw BuildError("no free icon number is left in the stub");
    resources->push_back(Resource{ResourceKey::Id(kIconResource), ResourceKey::Id(next), language, 0, image.data});
    group.U8(image.width);
    group.U8(image.height);
    group.U8(image.colours);
    group.U8(0);
    group.U16(image.planes);
    group.U16(image.bitCount);
    // Unlike an .ico entry, a group entry stores the image's byte size followed by its resource id
    // instead of a file offset.
    group.U32(static_cast<uint32_t>(image.data.size()));
    group.U16(next);
    ++next;
  }
  // The group keeps the old name and language, so whatever looked up the old main icon finds this
  // one.
  resources->push_back(Resource{ResourceKey::Id(kGroupIconResource), name, language, 0, group.Take()});
}

}  // namespace

std::vector<IconImage> ReadIconFile(const std::string& bytes) {
  if (bytes.size() < 6 || GetU16(bytes, 0) != 0 || GetU16(bytes, 2) != 1)
    throw BuildError("not an icon file (it does not start with an icon directory)");
  size_t count = GetU16(bytes, 4);
  // An icon file with an empty directory is rejected, so the images passed on are never empty.
  if (count == 0) throw BuildError("the icon file holds no image");
  if (bytes.size() < 6 + count * kIconDirEntrySize) throw BuildError("the icon file's directory is cut short");
  std::vector<IconImage> images;
  for (size_t i = 0; i < count; ++i) {
    size_t at = 6 + i * kIconDirEntrySize;
    IconImage image;
    image.width = static_cast<uint8_t>(bytes[at]);
    image.height = static_cast<uint8_t>(bytes[at + 1]);
    image.colours = static_cast<uint8_t>(bytes[at + 2]);
    image.planes = GetU16(bytes, at + 4);
    image.bitCount = GetU16(bytes, at + 6);
    uint32_t size = GetU32(bytes, at + 8), offset = GetU32(bytes, at + 12);
    std::string which = "image " + std::to_string(i + 1) + " of the icon file";
    // offset is compared with the file size first, so bytes.size() - offset cannot wrap.
    if (size == 0 || offset > bytes.size() || size > bytes.size() - offset)
      throw BuildError(which + " lies outside the file");
    image.data = bytes.substr(offset, size);
    bool png = size >= 8 && image.data.compare(0, 8, kPngSignature, 8) == 0;
    // A bitmap image must begin with a header of at least 40 bytes that fits inside the image.
    if (!png && (size < 40 || GetU32(image.data, 0) < 40 || GetU32(image.data, 0) > size))
      throw BuildError(which + " is neither a bitmap nor a PNG image");
    images.push_back(std::move(image));
  }
  return images;
}

bool ParseVersionNumbers(const std::string& text, uint16_t numbers[4], std::string* why) {
  size_t at = 0;
  for (int part = 0; part < 4; ++part) numbers[part] = 0;
  for (int part = 0;; ++part) {
    if (part == 4) {
      *why = "more than four numbers";
      return false;
    }
    size_t digits = 0;
    uint32_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      // Checked after each digit, so a long run of digits cannot overflow value.
      if (value > 0xFFFF) {
        *why = "a number above 65535";
        return false;
      }
      ++at;
      ++digits;
    }
    if (digits == 0) {
      *why = part == 0 ? "it does not start with a number" : "a dot is not followed by a number";
      return false;
    }
    numbers[part] = static_cast<uint16_t>(value);
    if (at < text.size() && text[at] == '.') {
      ++at;
      continue;
    }
    return true;  // what follows starts with neither a digit nor a dot
  }
}

std::string EncodeVersionBlock(const Branding& b, const std::string& originalFilename) {
  std::vector<std::string> strings;
  auto add = [&](const char* key, const std::optional<std::string>& value) {
    if (value) strings.push_back(StringNode(key, *value));
  };
  add("CompanyName", b.publisher);
  // If no description is given, FileDescription becomes the product name followed by " Setup".
  add("FileDescription", b.description ? b.description : b.productName + " Setup");
  add("FileVersion", b.version);
  add("LegalCopyright", b.copyright);
  add("OriginalFilename", originalFilename);
  add("ProductName", b.productName);
  add("ProductVersion", b.version);
  // The table key pairs language 0409 with code page 04B0 (1200), which matches the Translation
  // value below.
  std::string table = VersionNode("040904B0", "", 0, 1, strings);
  std::string stringInfo = VersionNode("StringFileInfo", "", 0, 1, {table});
  ByteWriter translation;
  translation.U16(kEnglishUs);
  translation.U16(kUnicodeCodePage);
  // A binary node whose 4-byte value is the language and code page pair.
  std::string var = VersionNode("Translation", translation.Take(), 4, 0, {});
  std::string varInfo = VersionNode("VarFileInfo", "", 0, 1, {var});

  const uint16_t* n = b.versionNumbers;
  ByteWriter fixed;
  fixed.U32(kFixedInfoSignature);
  fixed.U32(0x00010000);                      // structure version
  for (int twice = 0; twice < 2; ++twice) {   // file version, product version
    fixed.U32(static_cast<uint32_t>(n[0]) << 16 | n[1]);
    fixed.U32(static_cast<uint32_t>(n[2]) << 16 | n[3]);
  }
  fixed.U32(0x3F);        // flags mask
  fixed.U32(0);           // flags
  fixed.U32(0x00040004);  // VOS_NT_WINDOWS32
  fixed.U32(1);           // VFT_APP
  fixed.U32(0);           // subtype
  fixed.U32(0);           // date
  fixed.U32(0);
  // The 13 DWORDs written above make up the 52 bytes of kFixedInfoSize.
  return VersionNode("VS_VERSION_INFO", fixed.Take(), kFixedInfoSize, 0, {stringInfo, varInfo});
}

std::string BrandImage(const std::string& stub, const Branding& branding, const std::string& originalFilename) {
  std::vector<Resource> resources = ReadResources(stub);
  if (resources.empty()) throw BuildError("not a usable PE image: it has no resources");
  // The version resource keeps the language the stub's had.
  ResourceKey versionName = ResourceKey::Id(1), versionLanguage = ResourceKey::Id(kEnglishUs);
  for (const Resource& r : resources)
    if (r.type.Is(kVersionResource)) {
      versionName = r.name;
      versionLanguage = r.language;
      break;
    }
  if (branding.icon)
    ReplaceMainIcon(&resources, ReadIconFile(*branding.icon), versionLanguage.named ? kEnglishUs : versionLanguage.id);
  // Every version resource is dropped, and then exactly one is added back.
  resources.erase(std::remove_if(resources.begin(), resources.end(),
                                 [](const Resource& r) { return r.type.Is(kVersionResource); }),
                  resources.end());
  resources.push_back(Resource{ResourceKey::Id(kVersionResource), versionName, versionLanguage, 0,
                               EncodeVersionBlock(branding, originalFilename)});
  // The section is encoded only after ReplaceResourceSection has chosen its RVA, because the
  // encoding depends on that address.
  return ReplaceResourceSection(stub, [&](uint32_t rva) { return EncodeResourceSection(resources, rva); });
}

ImageBrandingInfo ReadImageBranding(const std::string& image) {
  ImageBrandingInfo info;
  std::vector<Resource> resources = ReadResources(image);
  const Resource* group = nullptr;
  const Resource* version = nullptr;
  for (const Resource& r : resources) {
    // Chooses the main group in the same way as ReplaceMainIcon: kMainIconId if it exists,
    // otherwise the first group.
    if (r.type.Is(kGroupIconResource) && (!group || (r.name.Is(kMainIconId) && !group->name.Is(kMainIconId)))) group = &r;
    if (r.type.Is(kVersionResource) && !version) version = &r;
  }
  if (group) {
    info.hasIcon = true;
    info.iconGroup = group->name;
    for (const GroupEntry& g : ReadGroup(group->data)) {
      const Resource* icon = nullptr;
      for (const Resource& r : resources)
        if (r.type.Is(kIconResource) && r.name.Is(g.id) && (!icon || r.language == group->language)) icon = &r;
      info.iconImages.push_back(icon ? DescribeIconImage(icon->data)
                                     : "icon " + std::to_string(g.id) + " is missing from the resources");
    }
  }
  if (version) {
    const std::string& block = version->data;
    Node root;
    if (!ParseNode(block, 0, block.size(), &root) || Utf8(root.key) != "VS_VERSION_INFO")
      throw BuildError("the version resource is damaged");
    info.hasVersion = true;
    if (root.valueSize >= kFixedInfoSize && GetU32(block, root.value) == kFixedInfoSignature) {
      for (int i = 0; i < 4; ++i) {
        // Each DWORD stores its high number in its upper word, so the index is reordered: numbers
        // 0 to 3 are read from offsets +10, +8, +14 and +12 of the fixed info (+18, +16, +22 and
        // +20 for the product version).
        info.fileVersion[i] = GetU16(block, root.value + 8 + (i < 2 ? 2 - 2 * i : 10 - 2 * i));
        info.productVersion[i] = GetU16(block, root.value + 16 + (i < 2 ? 2 - 2 * i : 10 - 2 * i));
      }
    }
    std::vector<Node> top, tables, strings;
    if (!Children(block, root, &top)) throw BuildError("the version resource is damaged");
    for (const Node& n : top) {
      if (Utf8(n.key) != "StringFileInfo") continue;
      if (!Children(block, n, &tables)) throw BuildError("the version resource's texts are damaged");
      // Only the first string table is read; any other tables are ignored.
      if (tables.empty()) break;
      if (!Children(block, tables[0], &strings)) throw BuildError("the version resource's texts are damaged");
      for (const Node& s : strings) {
        std::u16string value;
        // Each text ends at its first NUL or at the end of its value bytes, whichever comes first.
        for (size_t at = s.value; at + 1 < s.value + s.valueSize; at += 2) {
          char16_t c = GetU16(block, at);
          if (c == 0) break;
          value += c;
        }
        info.strings.emplace_back(Utf8(s.key), Utf8(value));
      }
      break;
    }
  }
  return info;
}

}  // namespace builder
