// Layout details of package records that the builder writes and that package/format.h does
// not (yet) name. All numbers are little-endian.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "package/format.h"

// The signature window: a signature is only found when all of its bytes lie before this
// file offset (the installer reads kSignatureSearchLength bytes from kSignatureSearchStart).
constexpr uint32_t kSignatureSearchEnd = kSignatureSearchStart + kSignatureSearchLength;  // 2,000,000

// A language's page order holds at most this many page types before its 0xFF: the loader
// appends the closing page (13) and a new 0xFF within the 15-byte field.
constexpr uint32_t kPageOrderMax = 13;

// Each of the three scrambled lists (INI, registry, file edit) is XORed byte by byte with
// the low eight bits of (position from the start of the payload + the list's constant).
namespace scramble {
constexpr uint8_t kIniList = 0x3B;
constexpr uint8_t kRegistryList = 0x6E;
constexpr uint8_t kFileEditList = 0xA5;
}  // namespace scramble

// A LOGFONTA: five i32 (height, width, escapement, orientation, weight), eight bytes
// (italic, underline, strike-out, character set, output precision, clip precision, quality,
// pitch and family) and a 32-byte face name.
namespace logfont {
constexpr uint32_t kHeight = 0;
constexpr uint32_t kWeight = 16;
constexpr uint32_t kItalic = 20;
constexpr uint32_t kCharSet = 23;
constexpr uint32_t kFaceName = 28;
constexpr uint32_t kFaceNameSize = 32;
constexpr uint32_t kSize = 60;
}  // namespace logfont

// Title style (record 5181).
namespace title_style {
constexpr uint32_t kShadowColour = 0;
constexpr uint32_t kTextColour = 4;
constexpr uint32_t kAlignment = 8;  // 0 left, anything else right
constexpr uint32_t kFont = 12;      // LOGFONTA
constexpr uint32_t kSize = 72;
}  // namespace title_style

// Picture table (record 5174): u32 slot count, then one u32 offset per picture number 1..N
// (0 = empty slot), each naming a packed bitmap (BITMAPINFOHEADER, colour table, rows).
// Screen-size table (record 5188): u32 count, then (i32 width, i32 height) pairs.
// Background pictures (record 5175): complete BMP files (14-byte file header first).
namespace bitmap {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kScreenSizeEntry = 8;
}  // namespace bitmap

// Preview record (5179): u16 preview page (0xFFFF = the whole sequence), u16 initial language.
namespace preview {
constexpr uint16_t kWholeSequence = 0xFFFF;
constexpr uint32_t kSize = 4;
}  // namespace preview

// Control record types and the right edge that asks for a control filling the page.
namespace control {
constexpr uint16_t kLabel = 1;
constexpr uint16_t kEdit = 2;
constexpr uint16_t kPushButton = 3;
constexpr uint16_t kCheckBox = 4;
constexpr uint16_t kRadioButton = 5;
constexpr uint16_t kGroupBox = 6;
constexpr uint16_t kProgressBar = 12;
constexpr uint16_t kRichText = 15;
constexpr int32_t kFill = 0xFFFF;
constexpr uint32_t kSelectable = 0x1;
}  // namespace control

// The root key indexes of the lists and of the remembered folder (the predefined root key
// values themselves are platform/registry.h's).
namespace rootkey {
constexpr uint32_t kIndexClassesRoot = 0;
constexpr uint32_t kIndexCurrentUser = 1;
constexpr uint32_t kIndexLocalMachine = 2;
constexpr uint32_t kIndexUsers = 3;
constexpr uint32_t kIndexMachineOrUser = 4;
}  // namespace rootkey

// INI list (5184) entry: u8 flags, file, section, key, value.
// Registry list (5185) entry: u32 root index, u8 flags, subkey, value name, data.
// File edit list (5186) entry: u32 offset, u32 pattern length, u32 reserved, u8 flags, file,
// text, pattern bytes. Each list starts with a u16 entry count.
namespace lists {
constexpr uint8_t kOnlyIfAbsent = 0x1;   // INI and registry
constexpr uint8_t kRegistryDword = 0x2;
constexpr uint8_t kRegistryDelete = 0x4;
constexpr uint8_t kEditAppend = 0x8;
constexpr uint8_t kEditLineBreak = 0x10;
constexpr uint32_t kEditAfterPattern = 0xFFFFFFFF;
}  // namespace lists

// Records of the uninstall log. The uninstaller entry's data is record 4660 followed by an
// open terminator; the uninstall data block (5189) is a series of 4666, 4663 and 4665 records.
namespace uninstall_log {
constexpr uint16_t kTexts = 4660;
constexpr uint16_t kRegistryKeys = 4663;
constexpr uint16_t kFolders = 4665;
constexpr uint16_t kOptions = 4666;
constexpr uint16_t kTerminator = 0x7F7F;
constexpr uint16_t kTextsVersion = 1;
constexpr uint16_t kTextCount = 16;
}  // namespace uninstall_log

// File entry flags and the second flags word: install/file_list.h.

// Continuation volumes: the setup file's name with its extension replaced by this format
// applied to the volume number (1, 2, ...), each volume starting with its u32 data size.
constexpr char kVolumeExtensionFormat[] = ".D%2.2d";
