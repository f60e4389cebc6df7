// The one definition of every byte layout: the container appended to the installer, its
// records and their fields, and the uninstall log appended to an installed uninstaller. The
// installer, the uninstaller, the builder and the inspector all read and write through these
// names. All numbers are little-endian.
#pragma once
#include <stdint.h>

// The signature that starts the package ("wwgT)H"), searched from file offset
// kSignatureSearchStart within the next kSignatureSearchLength bytes. It is kept as two
// numbers, never as six bytes in a row, so the installer's own image cannot contain it.
constexpr uint16_t kSignatureHead = 0x7777;      // bytes 0x77 0x77
constexpr uint32_t kSignatureTail = 0x48295467;  // bytes 0x67 0x54 0x29 0x48
constexpr uint32_t kSignatureSize = 6;
constexpr uint32_t kSignatureSearchStart = 1012;
constexpr uint32_t kSignatureSearchLength = 1998988;
// A signature is only found when all of its bytes lie before this file offset (2,000,000).
constexpr uint32_t kSignatureSearchEnd = kSignatureSearchStart + kSignatureSearchLength;

// Continuation volumes: the setup file's name with its extension replaced by this format
// applied to the volume number (1, 2, ...), each volume starting with its u32 data size.
constexpr char kVolumeExtensionFormat[] = ".D%2.2d";

// Record header: u16 type, u16 flags, u32 payload length.
namespace record_header {
constexpr uint32_t kType = 0;
constexpr uint32_t kFlags = 2;
constexpr uint32_t kLength = 4;
}  // namespace record_header
constexpr uint32_t kRecordHeaderSize = 8;
constexpr uint16_t kRecordCompressed = 0x1;  // the payload is a compression envelope

// Compression envelope: u32 uncompressed size, u8 method, stream. File data in the data
// stream is the method byte and the stream.
namespace envelope {
constexpr uint32_t kUncompressedSize = 0;
constexpr uint32_t kMethod = 4;
constexpr uint32_t kStream = 5;
}  // namespace envelope
constexpr uint8_t kMethodZlib = 1;
constexpr uint8_t kMethodBzip2 = 2;

// Data section (record 0x7F7F, the last): u32 data size, then the file data. Each
// continuation volume starts with the same u32 field for its own data.
namespace data_section {
constexpr uint32_t kDataSize = 0;
constexpr uint32_t kData = 4;
}  // namespace data_section

enum RecordType : uint16_t {
  kRecordSetupHeader = 5173,
  kRecordPictureTable = 5174,
  kRecordBackgroundPicture = 5175,
  kRecordTitleText = 5176,
  kRecordFileList = 5178,
  kRecordPreview = 5179,
  kRecordTitleStyle = 5181,
  kRecordLanguageBlock = 5182,
  kRecordUninstallerImage = 5183,
  kRecordIniList = 5184,
  kRecordRegistryList = 5185,
  kRecordFileEditList = 5186,
  kRecordScreenSizes = 5188,
  kRecordUninstallData = 5189,
  kRecordRegistrationValues = 5190,
  kRecordDataSection = 0x7F7F,
};

constexpr int kMaxLanguages = 16;
constexpr int kPageTypeCount = 14;  // page types 0 to 13
constexpr int kStringGroupCount = 13;

// Page types.
enum PageType : uint8_t {
  kPageWelcome = 0,
  kPageInformation = 1,
  kPageLicence = 2,
  kPageFolder = 3,
  kPageConfirmation = 4,
  kPageProgress = 5,
  kPageFinish = 6,
  kPageLanguage = 10,
  kPageClosing = 13,
  kPageOrderEnd = 0xFF,
};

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

// Setup header (record 5173).
namespace header {
constexpr uint32_t kDisplayFlags = 0;
constexpr uint32_t kTopColour = 4;
constexpr uint32_t kBottomColour = 8;
constexpr uint32_t kWizardWidth = 12;
constexpr uint32_t kWizardHeight = 16;
constexpr uint32_t kFrameFlags = 20;
constexpr uint32_t kDialogFont = 24;  // LOGFONTA (logfont::kSize bytes)
constexpr uint32_t kButtonBarColour = 84;
constexpr uint32_t kButtonBarHeight = 88;
constexpr uint32_t kButtonBarControlCount = 92;
constexpr uint32_t kButtonBarControls = 96;
constexpr uint32_t kInstalledRootKey = 100;
constexpr uint32_t kInstalledKey = 104;
constexpr uint32_t kRequiredPath = 108;
constexpr uint32_t kDownloadPrefix = 112;
constexpr uint32_t kPageTable = 126;  // 14 x u32
constexpr uint32_t kFixedSize = 182;
}  // namespace header

// Display flags (header::kDisplayFlags).
namespace display_flag {
constexpr uint32_t kRemoveOtherLanguages = 0x1;
constexpr uint32_t kBackgroundWindow = 0x2;
constexpr uint32_t kGradient = 0x4;
constexpr uint32_t kMaximised = 0x8;
constexpr uint32_t kBordered = 0x10;
constexpr uint32_t kStretchPicture = 0x20;
constexpr uint32_t kTilePicture = 0x40;
constexpr uint32_t kCentrePictureHorizontally = 0x100;
constexpr uint32_t kRightAlignPicture = 0x200;
constexpr uint32_t kCentrePictureVertically = 0x1000;
constexpr uint32_t kBottomAlignPicture = 0x2000;
constexpr uint32_t kRemovePrevious = 0x10000;
}  // namespace display_flag

// Frame flags (header::kFrameFlags).
namespace frame_flag {
constexpr uint32_t kButtonBarLine = 0x1;   // an etched line along the top of the button bar
constexpr uint32_t kThemedControls = 0x2;  // page controls take the system's visual theme
}  // namespace frame_flag

// Page record (56 bytes, then its control records).
namespace page {
constexpr uint32_t kFlags = 0;
constexpr uint32_t kBackground = 4;
constexpr uint32_t kTextColour = 8;
constexpr uint32_t kEditBackground = 12;
constexpr uint32_t kSidePanelWidth = 16;
constexpr uint32_t kSidePanelColour = 20;
constexpr uint32_t kSidePanelPicture = 24;
constexpr uint32_t kBannerHeight = 28;
constexpr uint32_t kBannerColour = 32;
constexpr uint32_t kBannerTextColour = 36;
constexpr uint32_t kBannerPicture = 40;
constexpr uint32_t kPageControlCount = 44;    // u16
constexpr uint32_t kBannerControlCount = 46;  // u16
constexpr uint32_t kPageControls = 48;
constexpr uint32_t kBannerControls = 52;
constexpr uint32_t kSize = 56;
}  // namespace page

// Page flags (page::kFlags) of the banner and the side panel.
namespace page_flag {
constexpr uint32_t kSideLine = 0x10;
constexpr uint32_t kSidePictureCentred = 0x20;
constexpr uint32_t kSidePictureFramed = 0x40;
constexpr uint32_t kBannerLine = 0x100;
constexpr uint32_t kBannerPictureCentred = 0x200;
constexpr uint32_t kBannerPictureFramed = 0x400;
constexpr uint32_t kBannerPictureRight = 0x800;
}  // namespace page_flag

// Control record (32 bytes): u16 type, u16 id, u32 style, u32 extended style, u32 flags,
// i32 left, top, right, bottom.
namespace control {
constexpr uint32_t kType = 0;  // u16
constexpr uint32_t kId = 2;    // u16
constexpr uint32_t kStyle = 4;
constexpr uint32_t kExStyle = 8;
constexpr uint32_t kFlags = 12;
constexpr uint32_t kLeft = 16;
constexpr uint32_t kTop = 20;
constexpr uint32_t kRight = 24;
constexpr uint32_t kBottom = 28;
constexpr uint32_t kSize = 32;
// Types.
constexpr uint16_t kLabel = 1;
constexpr uint16_t kEdit = 2;
constexpr uint16_t kPushButton = 3;
constexpr uint16_t kCheckBox = 4;
constexpr uint16_t kRadioButton = 5;
constexpr uint16_t kGroupBox = 6;
constexpr uint16_t kProgressBar = 12;
constexpr uint16_t kRichText = 15;
// A right edge with this value asks for a control filling the page.
constexpr int32_t kFill = 0xFFFF;
// Flag: the rich text can be selected.
constexpr uint32_t kSelectable = 0x1;
}  // namespace control

// Language block (record 5182).
namespace language {
constexpr uint32_t kFlags = 0;
constexpr uint32_t kFlags2 = 4;
constexpr uint32_t kProductName = 16;
constexpr uint32_t kLanguageName = 24;
constexpr uint32_t kDefaultFolder = 32;
constexpr uint32_t kFolderRootKey = 40;
constexpr uint32_t kFolderKey = 44;
constexpr uint32_t kFolderValue = 48;
constexpr uint32_t kFolderIniFile = 56;
constexpr uint32_t kFolderIniSection = 60;
constexpr uint32_t kFolderIniKey = 64;
constexpr uint32_t kPageOrder = 68;  // 15 bytes
constexpr uint32_t kPageOrderSize = 15;
// A page order holds at most this many page types before its 0xFF: the loader appends the
// closing page (13) and a new 0xFF within the 15-byte field.
constexpr uint32_t kPageOrderMax = 13;
constexpr uint32_t kStringGroups = 86;  // 13 x u32
constexpr uint32_t kFixedSize = 138;
// The text fields fixed up by the loader, in order.
constexpr uint32_t kTextFields[8] = {16, 24, 32, 44, 48, 56, 60, 64};
}  // namespace language

// Language flags (language::kFlags).
namespace language_flag {
constexpr uint32_t kQuickSpaceCheck = 0x1;
constexpr uint32_t kFolderChangeable = 0x2;
constexpr uint32_t kRememberInRegistry = 0x4;
constexpr uint32_t kRememberInIni = 0x8;
constexpr uint32_t kAppendUninstaller = 0x10;
constexpr uint32_t kRegisterUninstall = 0x20;
constexpr uint32_t kOpenDocumentsButton = 0x40;
constexpr uint32_t kRunAtEndBox = 0x80;
constexpr uint32_t kRegistrationInMachine = 0x1000;
constexpr uint32_t kAppendProductToBrowsed = 0x2000;  // a browsed folder gets the product name appended
constexpr uint32_t k64BitView = 0x4000;
}  // namespace language_flag

// Language flags 2 (language::kFlags2).
namespace language_flag2 {
constexpr uint32_t kStartButtonOnFolderPage = 0x10;
constexpr uint32_t kInstallBeforeFinish = 0x20;
constexpr uint32_t kTitlesInCaptions = 0x20000000;
}  // namespace language_flag2

// String group (at an offset in kStringGroups): u16 count, then the NUL-terminated texts.
namespace string_group {
constexpr uint32_t kCount = 0;
constexpr uint32_t kTexts = 2;
}  // namespace string_group

// Destination kinds (entry::kDestination).
enum DestinationKind : uint32_t {
  kDestInstallFolder = 0,
  kDestWindows = 1,
  kDestSharedSystem = 2,
  kDestFonts = 3,
  kDestInstallFolderFlat = 4,
  kDestDesktop = 5,
  kDestCommonDesktop = 6,
  kDestTemp = 7,
  kDestNamedFolder = 8,  // its entries have the destination folder as string 9
  kDestMyDocuments = 9,
  kDestAppData = 10,
};

// File list (record 5178): u32 count, then the entries.
namespace file_list {
constexpr uint32_t kCount = 0;
constexpr uint32_t kEntries = 4;
}  // namespace file_list

// File entry: the fixed part, then the version block (with entry_flag::kCompareVersion or
// kCompareLanguage), the file times (with entry_flag::kHasFileTimes) and the NUL-terminated
// strings.
namespace entry {
constexpr uint32_t kLength = 0;
constexpr uint32_t kKind = 4;  // u16
constexpr uint32_t kIconIndex = 6;  // u16
constexpr uint32_t kFlags = 8;
constexpr uint32_t kFlags2 = 12;
constexpr uint32_t kDestination = 16;
constexpr uint32_t kChecksum = 20;
constexpr uint32_t kSize = 24;
constexpr uint32_t kDataOffset = 28;
constexpr uint32_t kDataLength = 32;
constexpr uint32_t kReserved = 36;
constexpr uint32_t kPosition = 40;
constexpr uint32_t kListNumber = 44;  // u16
constexpr uint32_t kFixedSize = 46;
// Version block: u32 version (most significant), u32 version (least significant), 8 bytes
// reserved, u32 language id (its low 16 bits count).
constexpr uint32_t kVersionMs = 0;
constexpr uint32_t kVersionLs = 4;
constexpr uint32_t kVersionLanguage = 16;
constexpr uint32_t kVersionBlockSize = 20;
// File times: creation, last access, last write, each a u64 (low u32, then high u32).
constexpr uint32_t kFileTimesSize = 24;
constexpr uint32_t kStringCount = 9;  // strings 0-8 always; string 9 for kDestNamedFolder
constexpr uint32_t kMaxStringCount = 10;
// Kind word bits (the installation replaces them by the entry's result once it has read them).
constexpr uint16_t kPatchEntry = 0x1;
constexpr uint16_t kUninstallerEntry = 0x2;
}  // namespace entry

// A patch entry's data: the control block, then the literal block. Each block is a flags byte,
// the content length (u16 or u32; 0: an empty block, nothing follows), the packed length (u16
// or u32, only when compressed) and the content: packed, a method byte and a compressed stream
// that yields exactly the content length; else the content itself.
namespace patch_block {
constexpr uint8_t kCompressed = 0x1;
constexpr uint8_t kLengthU32 = 0x2;
constexpr uint8_t kPackedLengthU32 = 0x4;
}  // namespace patch_block

// The commands of a patch's control block: an opcode, then for a copy its u16 length (opcode
// kLongCopy only) and an offset. A copy starts where the previous one ended plus the offset.
namespace patch_op {
constexpr uint8_t kLongCopy = 0x00;      // then u16 n: copies n + kLongCopyBias bytes
constexpr uint32_t kLongCopyBias = 129;
constexpr uint8_t kLastCopy = 0x7F;      // 0x01-0x7F (v): copies v + 1 bytes
constexpr uint8_t kFirstInsert = 0x80;   // 0x80-0x9F (low five bits v): inserts v + 1 literal bytes
constexpr uint8_t kLastInsert = 0x9F;
constexpr uint8_t kFirstInsertCopy = 0xA0;  // 0xA0-0xFF: inserts t (bits 5-6) literals, copies v + 2
constexpr uint8_t kInsertCopyShift = 5;
constexpr uint8_t kLowFive = 0x1F;
constexpr uint32_t kInsertCopyBias = 2;
constexpr uint32_t kLongestCopy = 0xFFFF + kLongCopyBias;  // what one command copies at most
}  // namespace patch_op

// The offset forms that follow a copy command, told apart by their first byte h.
namespace patch_offset {
// 0x00-0x7F: two bytes, a 15-bit value with sign bit 0x4000, biased by kWordBias.
constexpr uint8_t kWordLast = 0x7F;
constexpr uint32_t kWordSign = 0x4000;
constexpr int32_t kWordBias = 32;
// 0x80-0xBF: one byte, a 6-bit value with sign bit 0x20, no bias (-32 to 31).
constexpr uint8_t kByteFirst = 0x80;
constexpr uint8_t kByteLast = 0xBF;
constexpr uint32_t kByteSign = 0x20;
// 0xC0-0xFF: three bytes, a 22-bit value with sign bit 0x200000, biased by kLongBias.
constexpr uint8_t kLongFirst = 0xC0;
constexpr uint32_t kLongSign = 0x200000;
constexpr int32_t kLongBias = 0x4020;
// The three-byte form with the value 0x100000 (0xD0 0x00 0x00) is the escape: four more bytes
// follow, a 32-bit value, most significant first, biased by kLongBias.
constexpr uint32_t kEscapeValue = 0x100000;
}  // namespace patch_offset

// The classes of Windows versions: an entry's entry_flag::kOsMask bits name those it is for.
namespace os_class {
constexpr uint32_t kWin95 = 0x2000;     // 9x family 4.0 (and anything unknown)
constexpr uint32_t kWin98 = 0x4000;     // 9x family 4.1 to 4.89
constexpr uint32_t kWinMe = 0x8000;     // 9x family 4.90 and later
constexpr uint32_t kNt4 = 0x10000;      // NT family before 5
constexpr uint32_t kWin2000 = 0x20000;  // NT 5.0
constexpr uint32_t kWinXp = 0x40000;    // NT 5.1 and 5.2
constexpr uint32_t kVista = 0x80000;    // NT 6 and later
}  // namespace os_class

// File entry flags (entry::kFlags). kCompareVersion, kCompareLanguage (the version block) and
// kHasFileTimes (the file times) decide the entry's optional parts.
namespace entry_flag {
constexpr uint32_t kCheckInUse = 0x1;
constexpr uint32_t kCompareVersion = 0x2;
constexpr uint32_t kCompareLanguage = 0x4;
constexpr uint32_t kHasFileTimes = 0x8;
constexpr uint32_t kNoCancelAfter = 0x10;
constexpr uint32_t kCopyFromSource = 0x20;
constexpr uint32_t kOnlyIfAbsent = 0x40;
constexpr uint32_t kKeepOnUninstall = 0x80;
constexpr uint32_t kInSourceFolder = 0x100;
constexpr uint32_t kFolderOnly = 0x200;
constexpr uint32_t kSharedCount = 0x400;
constexpr uint32_t kScreenSaver = 0x800;
constexpr uint32_t kSelfRegister = 0x1000;
constexpr uint32_t kOsMask = 0xFE000;
constexpr uint32_t kDownload = 0x200000;
constexpr uint32_t kAllUsersStartMenu = 0x400000;
constexpr uint32_t kAllUsersDesktop = 0x800000;
// When and how the file is run or opened (bits 24-31).
constexpr uint32_t kRunMomentShift = 24;  // bits 24-26
constexpr uint32_t kRunMomentMask = 0x7000000;
constexpr uint32_t kRunDocument = 0x8000000;
constexpr uint32_t kRunWait = 0x10000000;
constexpr uint32_t kRunDeleteAfter = 0x20000000;
constexpr uint32_t kRunAsk = 0x40000000;
constexpr uint32_t kRunAfterRestart = 0x80000000;
constexpr uint32_t kRunBits = 0xFF000000;  // all of the above
}  // namespace entry_flag

// The file entry's second flags word (entry::kFlags2).
namespace entry_flag2 {
constexpr uint32_t kStartMenuShowShift = 0;  // bits 0-1
constexpr uint32_t kDesktopShowShift = 2;    // bits 2-3
constexpr uint32_t kHidden = 0x800;
constexpr uint32_t kReadOnly = 0x1000;
constexpr uint32_t kRegistryScript = 0x2000;
constexpr uint32_t kTypeLibrary = 0x4000;
constexpr uint32_t kFrameworkShift = 20;  // bits 20-22
constexpr uint32_t kFrameworkMask = 0x700000;
}  // namespace entry_flag2

// Picture table (record 5174): u32 slot count, then one u32 offset per picture number 1..N
// (0 = empty slot), each naming a packed bitmap (BITMAPINFOHEADER, colour table, rows).
namespace picture_table {
constexpr uint32_t kCount = 0;
constexpr uint32_t kSlots = 4;
constexpr uint32_t kSlotSize = 4;
}  // namespace picture_table

// Screen-size table (record 5188): u32 count, then (i32 width, i32 height) pairs, one per
// background picture (record 5175).
namespace screen_sizes {
constexpr uint32_t kCount = 0;
constexpr uint32_t kEntries = 4;
constexpr uint32_t kWidth = 0;
constexpr uint32_t kHeight = 4;
constexpr uint32_t kEntrySize = 8;
}  // namespace screen_sizes

// Background pictures (record 5175) are complete BMP files: a 14-byte file header, then a
// packed bitmap whose BITMAPINFOHEADER is 40 bytes.
namespace bitmap {
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kFileBitsOffset = 10;  // u32 in the file header: where the pixel rows start
constexpr uint32_t kInfoHeaderSize = 40;
// BITMAPINFOHEADER fields.
constexpr uint32_t kInfoSize = 0;
constexpr uint32_t kInfoWidth = 4;     // i32
constexpr uint32_t kInfoHeight = 8;    // i32, negative for rows top-down
constexpr uint32_t kInfoPlanes = 12;    // u16
constexpr uint32_t kInfoBitCount = 14;  // u16
constexpr uint32_t kInfoCompression = 16;
constexpr uint32_t kInfoImageSize = 20;
constexpr uint32_t kInfoColoursUsed = 32;
constexpr uint32_t kColourSize = 4;  // one colour table entry
}  // namespace bitmap

// Title style (record 5181).
namespace title_style {
constexpr uint32_t kShadowColour = 0;
constexpr uint32_t kTextColour = 4;
constexpr uint32_t kAlignment = 8;  // 0 left, anything else right
constexpr uint32_t kFont = 12;      // LOGFONTA
constexpr uint32_t kSize = 72;
}  // namespace title_style

// Preview record (5179): u16 preview page, u16 initial language.
namespace preview {
constexpr uint32_t kPage = 0;
constexpr uint32_t kInitialLanguage = 2;
constexpr uint32_t kSize = 4;
constexpr uint16_t kWholeSequence = 0xFFFF;  // preview page: the whole sequence
}  // namespace preview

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
// text, pattern bytes. Each list starts with a u16 entry count. Texts end in a NUL.
namespace lists {
constexpr uint8_t kOnlyIfAbsent = 0x1;  // INI and registry
constexpr uint8_t kRegistryDword = 0x2;
constexpr uint8_t kRegistryDelete = 0x4;
constexpr uint8_t kEditAppend = 0x8;
constexpr uint8_t kEditLineBreak = 0x10;
constexpr uint32_t kEditAfterPattern = 0xFFFFFFFF;  // file edit offset: just after the pattern
}  // namespace lists

// Each of the three lists is XORed byte by byte with the low eight bits of (position from the
// start of the payload + the list's constant).
namespace scramble {
constexpr uint8_t kIniList = 0x3B;
constexpr uint8_t kRegistryList = 0x6E;
constexpr uint8_t kFileEditList = 0xA5;
}  // namespace scramble

// Registration values (record 5190, one per language, optional): more values of the product's
// uninstall registration, written into the same key as "DisplayName" (and deleted with them
// from the machine's key when the registration moves to the current user). NUL-terminated
// texts "Name=Value", ended by an empty text. A value is
//   "dword:" and 1 to 8 hexadecimal digits: a REG_DWORD;
//   "uninstaller:" and a text: REG_SZ, the uninstaller's path in double quotes followed by the
//     text (" /S" makes the quiet command line);
//   anything else: REG_SZ, with path variables expanded (the installation folder without its
//     trailing backslash).
// A text without '=' or with an empty name is skipped.
namespace registration_values {
constexpr char kSeparator = '=';
constexpr char kDwordPrefix[] = "dword:";
constexpr char kUninstallerPrefix[] = "uninstaller:";
constexpr uint32_t kMaxDwordDigits = 8;
}  // namespace registration_values

// The uninstall log: records in the package's record framing (u16 type, u16 flags, u32
// payload length) appended to the installed uninstaller's own file. A counted string is a
// u16 length and that many bytes, without a NUL.
//   texts (4660): u16 version, u16 count, count counted strings. The uninstaller entry's data
//     is this record followed by a terminator with flags 0.
//   files (4661): u32 count, then file records: counted folder ("." for the uninstaller's own
//     folder, ".\Sub\Dir" below it, else absolute), counted name, u8 file flags.
//   shortcuts (4662): u32 count, then shortcut records: u8 depth, counted folder, counted
//     actual folder, counted name.
//   registry keys (4663): u32 count, then (u32 predefined root key, counted key path).
//   folders (4665): NUL-terminated folder names, ended by an empty one.
//   options (4666): three u32.
//   terminator (0x7F7F): no payload; its flags say whether the log is complete.
// The uninstall data block (record 5189) is a series of 4666, 4663 and 4665 records, copied
// into the log as they are.
namespace uninstall_log {
constexpr uint16_t kTexts = 4660;
constexpr uint16_t kFiles = 4661;
constexpr uint16_t kShortcuts = 4662;
constexpr uint16_t kRegistryKeys = 4663;
constexpr uint16_t kFolders = 4665;
constexpr uint16_t kOptions = 4666;
constexpr uint16_t kTerminator = 0x7F7F;
constexpr uint16_t kComplete = 0x2;  // terminator flag: the log is complete
constexpr uint16_t kTextsVersion = 1;
constexpr uint16_t kTextCount = 16;
constexpr uint32_t kCountedLengthSize = 2;  // the u16 before a counted string's bytes
constexpr uint32_t kCountSize = 4;          // the u32 count that starts 4661, 4662 and 4663
constexpr uint32_t kOptionsSize = 12;
// File record flags.
constexpr uint8_t kFileShared = 0x1;        // a shared file whose reference count was raised
constexpr uint8_t kFileFont = 0x2;          // a font in the Fonts folder
constexpr uint8_t kFileSelfRegister = 0x4;  // a COM server registered through its own entry point
constexpr uint8_t kFileCheckInUse = 0x8;    // the entry checks that the file is not in use
}  // namespace uninstall_log

// The parts of a PE image's headers that say where the image ends: the uninstall log starts at
// the end of the section whose raw data ends last.
namespace pe_image {
constexpr uint32_t kNewHeaderOffset = 0x3C;   // u32 e_lfanew in the DOS header
constexpr uint32_t kSignatureSize = 4;        // "PE\0\0" at e_lfanew
constexpr uint32_t kSectionCount = 2;         // u16, in the file header (after the signature)
constexpr uint32_t kOptionalHeaderSize = 16;  // u16, in the file header
constexpr uint32_t kFileHeaderSize = 20;
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kRawDataSize = 16;     // u32 SizeOfRawData in a section header
constexpr uint32_t kRawDataPointer = 20;  // u32 PointerToRawData in a section header
}  // namespace pe_image
