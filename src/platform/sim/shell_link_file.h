// The shell link (.lnk) file as Windows writes and reads it, with ANSI strings: the one place
// of the simulated machine that knows its byte layout.
//
//   header (0x4C bytes): header size, the link class id, link flags, the target's attributes,
//     creation, access and write times, size, icon index, show command, hot key, reserved
//   link info (with kHasLinkInfo): its size, header size 0x1C, flags (volume id and local base
//     path), the offsets of the volume id, the local base path, a network part (0) and the
//     common path suffix; the volume id (its size, drive type, serial number, label offset 0x10,
//     the label); the local base path; an empty common path suffix
//   string data, each a u16 count of characters and the characters without a terminator, in
//     this order when their flags are set: working folder, arguments, icon location
//   extra data: a terminal block (u32 0)
#pragma once
#include <stdint.h>

#include <string>

namespace sim {

namespace shell_link {
constexpr uint32_t kHeaderSize = 0x4C;
constexpr uint32_t kClsid = 0x04;
constexpr uint32_t kLinkFlags = 0x14;
constexpr uint32_t kFileAttributes = 0x18;
constexpr uint32_t kCreationTime = 0x1C;
constexpr uint32_t kAccessTime = 0x24;
constexpr uint32_t kWriteTime = 0x2C;
constexpr uint32_t kFileSize = 0x34;
constexpr uint32_t kIconIndex = 0x38;
constexpr uint32_t kShowCommand = 0x3C;
constexpr uint32_t kHotKey = 0x40;
// CLSID_ShellLink {00021401-0000-0000-C000-000000000046} as stored.
constexpr uint8_t kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Link flags.
constexpr uint32_t kHasLinkTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kHasName = 0x4;
constexpr uint32_t kHasRelativePath = 0x8;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasArguments = 0x20;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;  // never set: the strings are ANSI
// Link info.
constexpr uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr uint32_t kVolumeIdHeaderSize = 0x10;
}  // namespace shell_link

struct ShellLinkFile {
  uint32_t attributes = 0;  // the target's, 0 when it does not exist
  uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
  uint32_t size = 0;
  int32_t iconIndex = 0;
  uint32_t showCommand = 1;
  bool hasLinkInfo = false;  // a target on a local drive
  uint32_t driveType = 0;
  uint32_t driveSerial = 0;
  std::string volumeLabel;
  std::string localBasePath;  // the target's full path
  bool hasWorkingFolder = false, hasArguments = false, hasIconLocation = false;
  std::string workingFolder, arguments, iconLocation;
};

// The file's bytes into out; false when a string is too long for its u16 count.
bool EncodeShellLinkFile(const ShellLinkFile& link, std::string* out);

// Reads a link file as Windows' shell writes it: the header, a target id list (skipped), the
// link info's local base path, and the string data (a description and a relative path are
// skipped; UTF-16 strings, with kIsUnicode, keep characters below 256). False, with nothing read
// past the bytes, when the header is not a shell link's or a part runs past the end.
bool DecodeShellLinkFile(const std::string& bytes, ShellLinkFile* link);

}  // namespace sim
