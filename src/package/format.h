// The layout of a setup package: the container appended to the installer, its records, and
// the fixed parts of the settings records. All numbers are little-endian.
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

// Record header: u16 type, u16 flags, u32 payload length.
constexpr uint32_t kRecordHeaderSize = 8;
constexpr uint16_t kRecordCompressed = 0x1;  // the payload is a compression envelope

// Compression envelope: u32 uncompressed size, u8 method, stream. File data in the data
// stream is the method byte and the stream.
constexpr uint8_t kMethodZlib = 1;
constexpr uint8_t kMethodBzip2 = 2;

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

// Setup header (record 5173).
namespace header {
constexpr uint32_t kDisplayFlags = 0;
constexpr uint32_t kTopColour = 4;
constexpr uint32_t kBottomColour = 8;
constexpr uint32_t kWizardWidth = 12;
constexpr uint32_t kWizardHeight = 16;
constexpr uint32_t kFrameFlags = 20;
constexpr uint32_t kDialogFont = 24;  // LOGFONTA, 60 bytes
constexpr uint32_t kDialogFontSize = 60;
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

// Page record (56 bytes, then its control records) and control record (32 bytes).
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
constexpr uint32_t kControlSize = 32;
}  // namespace page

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
constexpr uint32_t kStringGroups = 86;  // 13 x u32
constexpr uint32_t kFixedSize = 138;
// The text fields fixed up by the loader, in order.
constexpr uint32_t kTextFields[8] = {16, 24, 32, 44, 48, 56, 60, 64};
}  // namespace language

// File entry (file list record 5178: u32 count, then the entries).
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
constexpr uint32_t kVersionBlockSize = 20;
constexpr uint32_t kFileTimesSize = 24;
constexpr uint32_t kStringCount = 9;  // strings 0-8 always; string 9 for destination kind 8
// Kind word bits.
constexpr uint16_t kPatchEntry = 0x1;
constexpr uint16_t kUninstallerEntry = 0x2;
// Flags that decide the optional parts.
constexpr uint32_t kCompareVersion = 0x2;
constexpr uint32_t kCompareLanguage = 0x4;
constexpr uint32_t kHasFileTimes = 0x8;
constexpr uint32_t kDestinationFolderKind = 8;
}  // namespace entry
