// INI, registry and file edit lists (scrambled), and the uninstall data block.
#include "builder/builder.h"
#include "builder/bytes.h"
#include "package/format.h"
#include "builder/records.h"

namespace builder {

// XORs each byte with the low 8 bits of (index + constant). With constant 5, the byte at index 3
// is XORed with 8, and the byte at index 300 with (305 & 0xFF) = 49. Running it a second time
// restores the original bytes.
void Scramble(std::string* payload, uint8_t constant) {
  for (size_t i = 0; i < payload->size(); ++i)
    (*payload)[i] = static_cast<char>(static_cast<uint8_t>((*payload)[i]) ^ static_cast<uint8_t>(i + constant));
}

// Writes a list's entry count as a u16 and throws instead of truncating when there are more than
// 65535 entries.
static void Count(ByteWriter* w, size_t n, const char* what) {
  if (n > 0xFFFF) throw BuildError(std::string("the ") + what + " has more than 65535 entries");
  w->U16(static_cast<uint16_t>(n));
}

// The whole output is scrambled, leading count included, so the reader must unscramble before it
// can read the count.
std::string EncodeIniList(const std::vector<IniEntry>& entries) {
  ByteWriter w;
  Count(&w, entries.size(), "INI list");
  for (const IniEntry& e : entries) {
    w.U8(e.flags);
    w.Text(e.file);
    w.Text(e.section);
    w.Text(e.key);
    w.Text(e.value);
  }
  std::string out = w.Take();
  Scramble(&out, scramble::kIniList);
  return out;
}

std::string EncodeRegistryList(const std::vector<RegistryEntry>& entries) {
  ByteWriter w;
  Count(&w, entries.size(), "registry list");
  for (const RegistryEntry& e : entries) {
    w.U32(e.root);
    w.U8(e.flags);
    w.Text(e.subkey);
    w.Text(e.name);
    w.Text(e.data);
  }
  std::string out = w.Take();
  Scramble(&out, scramble::kRegistryList);
  return out;
}

std::string EncodeFileEditList(const std::vector<FileEdit>& entries) {
  ByteWriter w;
  Count(&w, entries.size(), "file edit list");
  for (const FileEdit& e : entries) {
    w.U32(e.offset);
    // The pattern's length goes into the fixed fields, and its bytes come raw after the two texts,
    // with no terminator.
    w.U32(static_cast<uint32_t>(e.pattern.size()));
    w.U32(e.reserved);
    w.U8(e.flags);
    w.Text(e.file);
    w.Text(e.text);
    w.Raw(e.pattern);
  }
  std::string out = w.Take();
  Scramble(&out, scramble::kFileEditList);
  return out;
}

// Writes up to three records, each only when its optional is present, always in the order options,
// registry keys, folders. A key record holds a u32 count, then for each key its root, a u16 path
// length and the path bytes. Each record's header length is the size of its body.
std::string EncodeUninstallData(const UninstallData& d) {
  ByteWriter w;
  if (d.options) {
    w.Raw(RecordHeader(uninstall_log::kOptions, 0, uninstall_log::kOptionsSize));
    for (uint32_t v : *d.options) w.U32(v);
  }
  if (d.keys) {
    ByteWriter body;
    body.U32(static_cast<uint32_t>(d.keys->size()));
    for (const UninstallKey& k : *d.keys) {
      if (k.key.size() > 0xFFFF) throw BuildError("an uninstall key path is longer than 65535 bytes");
      body.U32(k.root);
      body.U16(static_cast<uint16_t>(k.key.size()));
      body.Raw(k.key);
    }
    w.Raw(RecordHeader(uninstall_log::kRegistryKeys, 0, body.Offset()));
    w.Raw(body.Data());
  }
  if (d.folders) {
    ByteWriter body;
    for (const std::string& f : *d.folders) body.Text(f);
    // An empty text marks the end of the folder list.
    body.Text("");
    w.Raw(RecordHeader(uninstall_log::kFolders, 0, body.Offset()));
    w.Raw(body.Data());
  }
  return w.Take();
}

// Each value is followed by a NUL, and an extra NUL ends the list; {"a","bc"} becomes "a\0bc\0\0".
// An empty value, or one holding a NUL, would end the list early, so both throw.
std::string EncodeRegistrationValues(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) {
    if (v.empty() || v.find('\0') != std::string::npos) throw BuildError("a registration value is empty or holds a NUL");
    out += v + '\0';
  }
  return out + '\0';
}

}  // namespace builder
