// The uninstall log: the records appended to the installed uninstaller's own file, which tell
// the uninstaller what to remove. Records use the package's record header (u16 type, u16 flags,
// u32 payload length); the log ends in a terminator record whose flags say whether it is
// complete.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/types.h"

constexpr uint16_t kLogTexts = 4660;         // the uninstaller's texts (from the package)
constexpr uint16_t kLogFiles = 4661;         // u32 count, file records
constexpr uint16_t kLogShortcuts = 4662;     // u32 count, shortcut records
constexpr uint16_t kLogRegistryKeys = 4663;  // from the uninstall data block
constexpr uint16_t kLogFolders = 4665;       // from the uninstall data block
constexpr uint16_t kLogOptions = 4666;       // from the uninstall data block
constexpr uint16_t kLogTerminator = 0x7F7F;  // length 0
constexpr uint16_t kLogComplete = 0x2;       // terminator flag: the log is complete

// File record flags.
constexpr uint8_t kLoggedShared = 0x1;        // a shared file whose reference count was raised
constexpr uint8_t kLoggedFont = 0x2;          // a font in the Fonts folder
constexpr uint8_t kLoggedSelfRegister = 0x4;  // a COM server registered through its own entry point
constexpr uint8_t kLoggedCheckInUse = 0x8;    // the entry checks that the file is not in use

// True when the file at path ends in a terminator record with the complete flag.
bool EndsInCompletedLog(const char* path);

// Appends one file record for the destination path in the shared path buffer: its folder
// ("." for the uninstaller's own folder, ".\Sub\Dir" below it, else absolute), its name and the
// flags. 0, or the WriteExact result of a failed write.
int AppendFileRecord(plat::FileHandle file, uint8_t flags);

// The flags byte a logged entry gets, and whether an entry is logged at all (its destination
// path must be in the shared path buffer).
uint8_t LoggedFileFlags(const FileEntry& entry);
bool IsLoggedEntry(const FileEntry& entry);

// True when block is a sequence of whole records, none of them a terminator: the uninstall
// data block may then be copied into the log.
bool IsWellFormedLogBlock(const uint8_t* block, uint32_t size);

// Writes the log behind the uninstaller at the uninstaller path: the file records over the
// terminator that ends the file, the shortcuts, the registration for removal, the active
// language's uninstall data block and a complete terminator. A file that cannot be opened or
// does not end in a terminator gets nothing: the shortcuts are then made without being
// recorded, and the registration is still written.
void WriteUninstallLog();
