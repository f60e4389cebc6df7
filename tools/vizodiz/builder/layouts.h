// Layout details of package records that the builder writes and that package/format.h does
// not (yet) name. All numbers are little-endian.
#pragma once
#include <stdint.h>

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

// Predefined registry root key values (setup header's installed-product root, uninstall
// data block keys) and the root key indexes of the lists and of the remembered folder.
namespace rootkey {
constexpr uint32_t kClassesRoot = 0x80000000;
constexpr uint32_t kCurrentUser = 0x80000001;
constexpr uint32_t kLocalMachine = 0x80000002;
constexpr uint32_t kUsers = 0x80000003;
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

// File entry flags and second flags word, beyond those in format.h.
namespace entry_bits {
constexpr uint32_t kCheckInUse = 0x1;
constexpr uint32_t kNoCancelAfter = 0x10;
constexpr uint32_t kCopyFromSource = 0x20;
constexpr uint32_t kOnlyIfAbsent = 0x40;
constexpr uint32_t kKeepOnUninstall = 0x80;
constexpr uint32_t kInSourceFolder = 0x100;
constexpr uint32_t kFolderOnly = 0x200;
constexpr uint32_t kSharedCount = 0x400;
constexpr uint32_t kScreenSaver = 0x800;
constexpr uint32_t kSelfRegister = 0x1000;
constexpr uint32_t kOsMask = 0xFE000;  // 0x2000 Windows 95 ... 0x80000 Vista and later
constexpr uint32_t kDownload = 0x200000;
constexpr uint32_t kAllUsersStartMenu = 0x400000;
constexpr uint32_t kAllUsersDesktop = 0x800000;
constexpr uint32_t kRunMomentShift = 24;  // bits 24-26
constexpr uint32_t kRunMomentMask = 0x7000000;
constexpr uint32_t kRunDocument = 0x8000000;
constexpr uint32_t kRunWait = 0x10000000;
constexpr uint32_t kRunDeleteAfter = 0x20000000;
constexpr uint32_t kRunAsk = 0x40000000;
constexpr uint32_t kRunAfterRestart = 0x80000000;
// Second flags word.
constexpr uint32_t kStartMenuShowShift = 0;  // bits 0-1
constexpr uint32_t kDesktopShowShift = 2;    // bits 2-3
constexpr uint32_t kHidden = 0x800;
constexpr uint32_t kReadOnly = 0x1000;
constexpr uint32_t kRegistryScript = 0x2000;
constexpr uint32_t kTypeLibrary = 0x4000;
constexpr uint32_t kFrameworkShift = 20;  // bits 20-22
constexpr uint32_t kFrameworkMask = 0x700000;
}  // namespace entry_bits

// Continuation volumes: the setup file's name with its extension replaced by this format
// applied to the volume number (1, 2, ...), each volume starting with its u32 data size.
constexpr char kVolumeExtensionFormat[] = ".D%2.2d";
