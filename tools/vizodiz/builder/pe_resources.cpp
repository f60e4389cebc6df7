/*
 * Reads a PE resource directory into a flat list of resources keyed by type, name and language,
 * and writes such a list back as the contents of a resource section. ReadResources finds the
 * directory through the resource data directory and hands its bytes to DirectoryReader.
 * DirectoryReader walks the three table levels recursively, filling one Resource path and copying
 * each leaf's data through ReadAtRva. EncodeResourceSection sorts the list and groups it into type
 * and name ranges. It computes the offset of every table, data entry, name string and 8-aligned
 * data block first, then emits them in that same order with ByteWriter, so each offset written
 * matches where its bytes land.
 */
#include "builder/pe_resources.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "builder/builder.h"
#include "builder/bytes.h"

namespace builder {

namespace {

constexpr uint32_t kHighBit = 0x80000000u;  // an entry's name is a string; its offset a subdirectory
constexpr uint32_t kTableHeaderSize = 16;
constexpr uint32_t kEntrySize = 8;
constexpr uint32_t kDataEntrySize = 16;
// More resource data than any image holds: a directory whose entries share data is refused
// before it can make the copies grow without bound.
constexpr uint64_t kMaxResourceBytes = 256u << 20;

// Callers check with Fits before reading.
uint16_t GetU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
uint32_t GetU32(const std::string& b, size_t at) { return GetU16(b, at) | static_cast<uint32_t>(GetU16(b, at + 2)) << 16; }

[[noreturn]] void Damaged(const std::string& why) { throw BuildError("the resource directory is damaged: " + why); }

// Offsets inside the directory are relative to the start of dir_, which begins at the directory's
// RVA; image and headers are held by reference and must outlive the reader.
class DirectoryReader {
 public:
  DirectoryReader(const std::string& image, const PeHeaders& headers, std::string directory)
      : image_(image), headers_(headers), dir_(std::move(directory)) {}

  // The table at offset on level 0 (types), 1 (names) or 2 (languages).
  void Table(uint32_t offset, int level, Resource* path, std::vector<Resource>* out) {
    // Refusing a table seen twice stops cycles, so the recursion always ends.
    if (!visited_.insert(offset).second) Damaged("a table is reached twice");
    if (!Fits(offset, kTableHeaderSize)) Damaged("a table lies outside the directory");
    // A table's entry count is its named entries (header offset 12) plus its numbered ones (offset
    // 14).
    uint32_t count = uint32_t{GetU16(dir_, offset + 12)} + GetU16(dir_, offset + 14);
    if (!Fits(offset + uint64_t{kTableHeaderSize}, uint64_t{count} * kEntrySize)) Damaged("a table's entries run past the directory");
    for (uint32_t i = 0; i < count; ++i) {
      size_t entry = offset + kTableHeaderSize + i * kEntrySize;
      uint32_t name = GetU32(dir_, entry), target = GetU32(dir_, entry + 4);
      // The one path is overwritten at this level before descending, so at level 2 it holds the
      // full type/name/language trail.
      ResourceKey& key = level == 0 ? path->type : level == 1 ? path->name : path->language;
      key = Key(name);
      bool subdirectory = (target & kHighBit) != 0;
      if (level < 2) {
        if (!subdirectory) Damaged("a type or name entry points at data");
        Table(target & ~kHighBit, level + 1, path, out);
      } else {
        if (subdirectory) Damaged("a language entry points at a table");
        out->push_back(Data(target, *path));
      }
    }
  }

 private:
  // Written as a subtraction so a large offset or size cannot wrap.
  bool Fits(uint64_t offset, uint64_t size) const { return offset <= dir_.size() && size <= dir_.size() - offset; }

  // With the high bit clear the value is a numeric id; with it set, the low bits give the offset
  // of a 16-bit length followed by that many UTF-16 units.
  ResourceKey Key(uint32_t name) const {
    ResourceKey key;
    if (!(name & kHighBit)) {
      if (name > 0xFFFF) Damaged("an id beyond 65535");
      key.id = static_cast<uint16_t>(name);
      return key;
    }
    uint32_t at = name & ~kHighBit;
    if (!Fits(at, 2)) Damaged("a name lies outside the directory");
    uint32_t length = GetU16(dir_, at);
    if (!Fits(at + uint64_t{2}, uint64_t{length} * 2)) Damaged("a name runs past the directory");
    key.named = true;
    for (uint32_t i = 0; i < length; ++i) key.name += static_cast<char16_t>(GetU16(dir_, at + 2 + 2 * i));
    return key;
  }

  Resource Data(uint32_t at, const Resource& path) {
    if (!Fits(at, kDataEntrySize)) Damaged("a data entry lies outside the directory");
    Resource r = path;
    uint32_t rva = GetU32(dir_, at), size = GetU32(dir_, at + 4);
    r.codePage = GetU32(dir_, at + 8);
    // The total counts every data entry's size, including entries reached more than once.
    total_ += size;
    if (total_ > kMaxResourceBytes) Damaged("more resource data than the image can hold");
    try {
      r.data = ReadAtRva(image_, headers_, rva, size, "the data of resource " + path.type.Describe() + "/" + path.name.Describe());
    } catch (const BuildError& e) {
      // Rethrown under this file's prefix so the error says the directory is damaged.
      Damaged(e.what());
    }
    return r;
  }

  const std::string& image_;
  const PeHeaders& headers_;
  std::string dir_;
  std::set<uint32_t> visited_;
  uint64_t total_ = 0;
};

// A key's entry in a table: an id, or the offset of its name among the names.
struct Names {
  std::vector<std::u16string> list;
  std::vector<uint32_t> offsets;  // from the start of the names
  uint32_t size = 0;
  // Only named keys are added and each distinct string once; adding "ICON" to empty Names gives
  // offset 0 and size 10.
  void Add(const ResourceKey& k) {
    if (!k.named || std::find(list.begin(), list.end(), k.name) != list.end()) return;
    if (k.name.size() > 0xFFFF) throw BuildError("a resource name is longer than 65535 characters");
    list.push_back(k.name);
    offsets.push_back(size);
    size += 2 + 2 * static_cast<uint32_t>(k.name.size());
  }
  // The name must already have been added; otherwise the index runs past offsets.
  uint32_t Offset(const std::u16string& name) const {
    return offsets[std::find(list.begin(), list.end(), name) - list.begin()];
  }
};

// Rounds up to a multiple of 8 (13 gives 16) and refuses results past 0x7FFFFFFF.
uint32_t Align8(uint64_t v) {
  v = (v + 7) & ~uint64_t{7};
  if (v > 0x7FFFFFFFu) throw BuildError("the resources are too large");
  return static_cast<uint32_t>(v);
}

}  // namespace

bool ResourceKey::operator<(const ResourceKey& other) const {
  // Named keys sort before numbered ones. Each table is written in this order after its counts of
  // named and then numbered entries.
  if (named != other.named) return named;
  return named ? name < other.name : id < other.id;
}

std::string ResourceKey::Describe() const {
  if (!named) return std::to_string(id);
  std::string s = "\"";
  // Non-ASCII characters are shown as '?'.
  for (char16_t c : name) s += c < 0x80 ? static_cast<char>(c) : '?';
  return s + "\"";
}

std::vector<Resource> ReadResources(const std::string& image) { return ReadResources(image, ReadPeHeaders(image)); }

std::vector<Resource> ReadResources(const std::string& image, const PeHeaders& headers) {
  uint32_t rva, size;
  headers.Directory(image, kResourceDirectory, &rva, &size);
  std::vector<Resource> out;
  // No resource directory gives an empty list.
  if (!rva) return out;
  const PeSection* s = headers.SectionAt(rva);
  if (!s) Damaged("it lies in no section");
  uint32_t into = rva - s->virtualAddress;
  uint32_t held = s->virtualSize && s->virtualSize < s->rawSize ? s->virtualSize : s->rawSize;
  if (into >= held) Damaged("it lies beyond its section's file data");
  // The reader gets the bytes from the directory's start to the end of its section's loaded file
  // data.
  DirectoryReader reader(image, headers, image.substr(s->rawPointer + into, held - into));
  Resource path;
  reader.Table(0, 0, &path, &out);
  return out;
}

std::string EncodeResourceSection(std::vector<Resource> resources, uint32_t sectionRva) {
  auto order = [](const Resource& a, const Resource& b) {
    return std::tie(a.type, a.name, a.language) < std::tie(b.type, b.name, b.language);
  };
  // After sorting, two adjacent resources that are not strictly ordered share type, name and
  // language.
  std::sort(resources.begin(), resources.end(), order);
  for (size_t i = 1; i < resources.size(); ++i)
    if (!order(resources[i - 1], resources[i]))
      throw BuildError("resource " + resources[i].type.Describe() + "/" + resources[i].name.Describe() +
                       " is there twice in one language");

  // The tree: the ranges of resources that share a type, and within it a name.
  struct Range { size_t begin, end; };
  std::vector<Range> types, names;
  std::vector<size_t> namesOfType;  // the first name range of each type
  // Sorted (A,x), (A,y), (B,x) give types [0,2) and [2,3), names [0,1), [1,2) and [2,3), and
  // namesOfType 0, 2, 3.
  for (size_t i = 0; i < resources.size(); ++i) {
    bool newType = i == 0 || !(resources[i].type == resources[i - 1].type);
    if (newType) {
      types.push_back({i, i});
      namesOfType.push_back(names.size());
    }
    if (newType || !(resources[i].name == resources[i - 1].name)) names.push_back({i, i});
    types.back().end = names.back().end = i + 1;
  }
  // The closing entry lets namesOfType[t + 1] bound the last type too.
  namesOfType.push_back(names.size());

  Names strings;
  for (const Resource& r : resources) {
    strings.Add(r.type);
    strings.Add(r.name);
    strings.Add(r.language);
  }
  // The layout is the root table, each type's name table, each name's language table, then the
  // data entries, the names and the data. With two types the first name table starts at 16 + 2 * 8
  // = 32.
  uint64_t tables = kTableHeaderSize + kEntrySize * uint64_t{types.size()};
  std::vector<uint32_t> typeTable, nameTable;
  for (size_t t = 0; t < types.size(); ++t) {
    typeTable.push_back(static_cast<uint32_t>(tables));
    tables += kTableHeaderSize + kEntrySize * (namesOfType[t + 1] - namesOfType[t]);
  }
  for (const Range& n : names) {
    nameTable.push_back(static_cast<uint32_t>(tables));
    tables += kTableHeaderSize + kEntrySize * (n.end - n.begin);
  }
  const uint64_t dataEntries = tables;
  const uint64_t nameStart = dataEntries + kDataEntrySize * uint64_t{resources.size()};
  std::vector<uint32_t> dataAt;
  // The data begins 8-aligned after the names, and each block starts at the next multiple of 8.
  uint64_t at = Align8(nameStart + strings.size);
  for (const Resource& r : resources) {
    dataAt.push_back(Align8(at));
    at = uint64_t{dataAt.back()} + r.data.size();
  }
  if (at > 0x7FFFFFFFu) throw BuildError("the resources are too large");

  ByteWriter w;
  auto table = [&](size_t namedCount, size_t idCount) {
    w.U32(0);  // characteristics
    w.U32(0);  // time stamp
    w.U32(0);  // version
    // The casts are safe because counts has refused tables over 0xFFFF entries.
    w.U16(static_cast<uint16_t>(namedCount));
    w.U16(static_cast<uint16_t>(idCount));
  };
  auto entry = [&](const ResourceKey& key, uint32_t target) {
    // A named key stores its string's offset from the section start with the high bit set; an id
    // is stored as it is.
    w.U32(key.named ? kHighBit | static_cast<uint32_t>(nameStart + strings.Offset(key.name)) : key.id);
    w.U32(target);
  };
  // A table's counts of named entries and of numbered ones.
  auto counts = [](const std::vector<const ResourceKey*>& keys) {
    size_t named = 0;
    for (const ResourceKey* k : keys) named += k->named;
    if (keys.size() > 0xFFFF) throw BuildError("more than 65535 resources in one table");
    return std::make_pair(named, keys.size() - named);
  };
  std::vector<const ResourceKey*> keys;
  for (const Range& t : types) keys.push_back(&resources[t.begin].type);
  auto c = counts(keys);
  table(c.first, c.second);
  for (size_t t = 0; t < types.size(); ++t) entry(resources[types[t].begin].type, kHighBit | typeTable[t]);
  for (size_t t = 0; t < types.size(); ++t) {
    keys.clear();
    for (size_t n = namesOfType[t]; n < namesOfType[t + 1]; ++n) keys.push_back(&resources[names[n].begin].name);
    c = counts(keys);
    table(c.first, c.second);
    for (size_t n = namesOfType[t]; n < namesOfType[t + 1]; ++n) entry(resources[names[n].begin].name, kHighBit | nameTable[n]);
  }
  for (const Range& n : names) {
    keys.clear();
    for (size_t i = n.begin; i < n.end; ++i) keys.push_back(&resources[i].language);
    c = counts(keys);
    table(c.first, c.second);
    // Language entries point at data entries without the high bit, marking them as leaves.
    for (size_t i = n.begin; i < n.end; ++i)
      entry(resources[i].language, static_cast<uint32_t>(dataEntries + kDataEntrySize * i));
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    // The data entry holds an RVA, which is why the section's RVA is needed before encoding.
    uint64_t address = uint64_t{sectionRva} + dataAt[i];
    if (address > 0xFFFFFFFFu) throw BuildError("the resources would end beyond 4 GB");
    w.U32(static_cast<uint32_t>(address));
    w.U32(static_cast<uint32_t>(resources[i].data.size()));
    w.U32(resources[i].codePage);
    w.U32(0);
  }
  for (const std::u16string& name : strings.list) {
    w.U16(static_cast<uint16_t>(name.size()));
    for (char16_t ch : name) w.U16(ch);
  }
  for (size_t i = 0; i < resources.size(); ++i) {
    // Pads from the writer's position to the block's precomputed offset; the first pad also covers
    // the alignment after the names.
    w.Zeros(dataAt[i] - w.Size());
    w.Raw(resources[i].data);
  }
  return w.Take();
}

}  // namespace builder
