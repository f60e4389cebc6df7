#include "platform/sim/shell_link_file.h"

namespace sim {

namespace {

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
  if (text.size() > 0xFFFF) return false;
  PutU16(out, static_cast<uint32_t>(text.size()));
  out += text;
  return true;
}

std::string LinkInfo(const ShellLinkFile& link) {
  using namespace shell_link;
  std::string volume;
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

}  // namespace

bool EncodeShellLinkFile(const ShellLinkFile& link, std::string* out) {
  using namespace shell_link;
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
