/*
 * Converts between a ShellLinkFile and the bytes of a shell link file. The encoder writes the
 * fixed 0x4C-byte header, then the optional link info, the optional ANSI string data, and a
 * terminal extra-data block. The decoder checks the header size and class id, then walks the same
 * parts in order with a bounds-checked reader that keeps a running offset. It skips a target id
 * list and the description and relative path strings. The caller's ShellLinkFile is changed only
 * when the whole decode or encode succeeds.
 */
#include "platform/sim/shell_link_file.h"

namespace sim {

namespace {

// Writes the low 16 bits of value little-endian, low byte first; any higher bits are dropped.
void PutU16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void PutU32(std::string& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

void PutU64(std::string& out, uint64_t value) {
  PutU32(out, static_cast<uint32_t>(value));
  PutU32(out, static_cast<uint32_t>(value >> 32));
}

// A string data item: the count of characters, then the ANSI characters.
bool PutStringData(std::string& out, const std::string& text) {
  // The count is a u16, so 65535 characters is the longest string that fits.
  if (text.size() > 0xFFFF) return false;
  PutU16(out, static_cast<uint32_t>(text.size()));
  out += text;
  return true;
}

// Builds the link info block with its offsets measured from the block's start. With the label
// "DATA" the volume id is 0x10 + 5 = 21 bytes. With the base path "C:\a.exe" the path sits at 0x1C
// + 21 = 49, the suffix at 49 + 9 = 58, and the size is 59.
std::string LinkInfo(const ShellLinkFile& link) {
  using namespace shell_link;
  std::string volume;
  // The volume id's size counts its 16-byte header, the label and the label's terminator.
  PutU32(volume, kVolumeIdHeaderSize + static_cast<uint32_t>(link.volumeLabel.size()) + 1);
  PutU32(volume, link.driveType);
  PutU32(volume, link.driveSerial);
  PutU32(volume, kVolumeIdHeaderSize);  // the label follows the volume id's header
  volume += link.volumeLabel;
  volume += '\0';

  uint32_t volumeAt = kLinkInfoHeaderSize;
  uint32_t basePathAt = volumeAt + static_cast<uint32_t>(volume.size());
  uint32_t suffixAt = basePathAt + static_cast<uint32_t>(link.localBasePath.size()) + 1;
  uint32_t size = suffixAt + 1;  // the common path suffix is empty: its terminator alone
  std::string info;
  PutU32(info, size);
  PutU32(info, kLinkInfoHeaderSize);
  PutU32(info, kVolumeIdAndLocalBasePath);
  PutU32(info, volumeAt);
  PutU32(info, basePathAt);
  PutU32(info, 0);  // no network part
  PutU32(info, suffixAt);
  info += volume;
  info += link.localBasePath;
  info += '\0';
  info += '\0';
  return info;
}

// Bounds-checked little-endian reads of a link file's bytes.
struct LinkReader {
  const std::string& bytes;
  size_t at = 0;

  // Testing at against the size first keeps bytes.size() - at from wrapping around when at has run
  // past the end.
  bool Has(size_t count) const { return at <= bytes.size() && count <= bytes.size() - at; }
  uint32_t U16At(size_t offset) const {
    return static_cast<uint8_t>(bytes[offset]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + 1])) << 8;
  }
  uint32_t U32At(size_t offset) const { return U16At(offset) | U16At(offset + 2) << 16; }
  uint64_t U64At(size_t offset) const { return U32At(offset) | static_cast<uint64_t>(U32At(offset + 4)) << 32; }

  // A string data item: a u16 count of characters, then the characters.
  bool StringData(bool unicode, std::string* out) {
    if (!Has(2)) return false;
    size_t count = U16At(at);
    size_t width = unicode ? 2 : 1;
    // The character count is multiplied by the width, so a UTF-16 string needs twice as many
    // bytes.
    if (!Has(2 + count * width)) return false;
    out->clear();
    for (size_t i = 0; i < count; ++i) {
      size_t c = at + 2 + i * width;
      uint32_t ch = unicode ? U16At(c) : static_cast<uint8_t>(bytes[c]);
      // A UTF-16 character at or above 256 does not fit in a char and becomes '?'.
      out->push_back(ch < 0x100 ? static_cast<char>(ch) : '?');
    }
    at += 2 + count * width;
    return true;
  }
};

// The link info block at r.at: the local base path when it has one.
bool ReadLinkInfo(LinkReader& r, ShellLinkFile* link) {
  using namespace shell_link;
  if (!r.Has(kLinkInfoHeaderSize)) return false;
  size_t start = r.at;
  uint32_t size = r.U32At(start);
  // The block's own size must cover at least its header and lie entirely within the bytes.
  // Everything after it is read starting at start + size.
  if (size < kLinkInfoHeaderSize || !r.Has(size)) return false;
  if (r.U32At(start + 8) & kVolumeIdAndLocalBasePath) {
    uint32_t pathAt = r.U32At(start + 16);
    // The offset at +16 is the local base path's, relative to the block's start. The path and its
    // terminator must both lie inside the block.
    if (pathAt >= size) return false;
    size_t end = r.bytes.find('\0', start + pathAt);
    if (end == std::string::npos || end >= start + size) return false;
    link->localBasePath = r.bytes.substr(start + pathAt, end - start - pathAt);
  }
  r.at += size;
  return true;
}

}  // namespace

bool DecodeShellLinkFile(const std::string& bytes, ShellLinkFile* link) {
  using namespace shell_link;
  LinkReader r{bytes};
  // The reader checks only the header size field and the class id. The fixed header fields are
  // then read at their offsets without further checks, since Has(kHeaderSize) already covers them.
  if (!r.Has(kHeaderSize) || r.U32At(0) != kHeaderSize ||
      bytes.compare(kClsid, sizeof kLinkClsid, reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid) != 0)
    return false;
  ShellLinkFile out;
  uint32_t flags = r.U32At(kLinkFlags);
  out.attributes = r.U32At(kFileAttributes);
  out.creationTime = r.U64At(kCreationTime);
  out.accessTime = r.U64At(kAccessTime);
  out.writeTime = r.U64At(kWriteTime);
  out.size = r.U32At(kFileSize);
  out.iconIndex = static_cast<int32_t>(r.U32At(kIconIndex));
  out.showCommand = r.U32At(kShowCommand);
  r.at = kHeaderSize;
  if (flags & kHasLinkTargetIdList) {
    if (!r.Has(2)) return false;
    size_t listSize = r.U16At(r.at);
    if (!r.Has(2 + listSize)) return false;
    // A target id list is skipped whole. Its u16 size does not count the size field itself.
    r.at += 2 + listSize;
  }
  out.hasLinkInfo = (flags & kHasLinkInfo) != 0;
  if (out.hasLinkInfo && !ReadLinkInfo(r, &out)) return false;
  bool unicode = (flags & kIsUnicode) != 0;
  std::string skipped;
  // A description and a relative path must still be parsed to reach the strings after them, but
  // their text is discarded.
  if ((flags & kHasName) && !r.StringData(unicode, &skipped)) return false;
  if ((flags & kHasRelativePath) && !r.StringData(unicode, &skipped)) return false;
  out.hasWorkingFolder = (flags & kHasWorkingDir) != 0;
  if (out.hasWorkingFolder && !r.StringData(unicode, &out.workingFolder)) return false;
  out.hasArguments = (flags & kHasArguments) != 0;
  if (out.hasArguments && !r.StringData(unicode, &out.arguments)) return false;
  out.hasIconLocation = (flags & kHasIconLocation) != 0;
  if (out.hasIconLocation && !r.StringData(unicode, &out.iconLocation)) return false;
  *link = std::move(out);
  return true;
}

bool EncodeShellLinkFile(const ShellLinkFile& link, std::string* out) {
  using namespace shell_link;
  // Only the flags for the parts written below are set. No id list, description, relative path or
  // Unicode strings are ever produced.
  uint32_t flags = 0;
  if (link.hasLinkInfo) flags |= kHasLinkInfo;
  if (link.hasWorkingFolder) flags |= kHasWorkingDir;
  if (link.hasArguments) flags |= kHasArguments;
  if (link.hasIconLocation) flags |= kHasIconLocation;

  std::string file;
  PutU32(file, kHeaderSize);
  file.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
  PutU32(file, flags);
  PutU32(file, link.attributes);
  PutU64(file, link.creationTime);
  PutU64(file, link.accessTime);
  PutU64(file, link.writeTime);
  PutU32(file, link.size);
  PutU32(file, static_cast<uint32_t>(link.iconIndex));
  PutU32(file, link.showCommand);
  PutU16(file, 0);  // no hot key
  file.append(10, '\0');  // reserved
  // The header fields total 4 + 16 + 4 + 4 + 3 × 8 + 4 + 4 + 4 + 2 + 10 = 76 = 0x4C bytes. This
  // check confirms the layout matches kHeaderSize.
  if (file.size() != kHeaderSize) return false;

  if (link.hasLinkInfo) file += LinkInfo(link);
  if (link.hasWorkingFolder && !PutStringData(file, link.workingFolder)) return false;
  if (link.hasArguments && !PutStringData(file, link.arguments)) return false;
  if (link.hasIconLocation && !PutStringData(file, link.iconLocation)) return false;
  PutU32(file, 0);  // the terminal block ends the extra data
  *out = std::move(file);
  return true;
}

}  // namespace sim
