// The loaded setup package: every record kept in memory, per language where it belongs to one.
#pragma once
#include <stdint.h>

#include "package/format.h"
#include "platform/types.h"

// A record's content in its own memory block.
struct Block {
  uint8_t* data;
  uint32_t size;
};

// The setup header with its page table resolved: pageRecords[t] is the page record of page
// type t (null when the package has none; slot 13 is always the built-in closing page).
struct SetupHeader {
  Block block;
  const uint8_t* pageRecords[kPageTypeCount];
};

// A language block with its texts, string groups and page order resolved. Absent texts are
// null; every pointer lies inside the block and every text ends inside it.
struct LanguageBlock {
  Block block;
  uint32_t flags;
  uint32_t flags2;
  const char* productName;
  const char* languageName;
  const char* defaultFolder;
  int32_t folderRootKey;
  const char* folderKey;
  const char* folderValue;
  const char* folderIniFile;
  const char* folderIniSection;
  const char* folderIniKey;
  uint8_t pageOrder[16];  // page types ending with 13 and 0xFF
  const uint8_t* stringGroups[kStringGroupCount];  // each: u16 count, texts
  uint32_t stringGroupSizes[kStringGroupCount];    // bytes from the group's start to the block's end
};

struct PackageState {
  uint32_t firstRecordOffset;
  SetupHeader header;
  Block pictureTable;
  Block backgroundPicture;
  Block titleText;  // NUL-terminated
  Block titleStyle;
  Block uninstallerImage;
  LanguageBlock languages[kMaxLanguages];
  Block fileLists[kMaxLanguages];
  Block iniLists[kMaxLanguages];
  Block registryLists[kMaxLanguages];
  Block fileEditLists[kMaxLanguages];
  Block uninstallData[kMaxLanguages];
  Block registrationValues[kMaxLanguages];
  // Which of a language's INI, registry and file edit lists have been unscrambled (bits 0, 1, 2):
  // each is unscrambled in place once, when it is first applied.
  uint8_t unscrambledLists[kMaxLanguages];
  char* languageFolders[kMaxLanguages];  // 260 bytes each
  int32_t languageCount;
  bool previewMode;
  uint16_t previewPage;  // 0xFFFF: the whole page sequence
  uint16_t initialLanguage;
  uint32_t dataStart;  // file offset of the data section's data-size field
  uint32_t dataSize;
};

extern PackageState g_package;
