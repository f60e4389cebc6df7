// The uninstall log: the records appended to the installed uninstaller's own file, which tell
// the uninstaller what to remove. Its records and their fields are format.h's uninstall_log;
// the log ends in a terminator record whose flags say whether it is complete.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/types.h"

// Writes a record header (type, flags, payload length) at at: kRecordHeaderSize bytes.
void PutLogRecordHeader(uint8_t* at, uint16_t type, uint16_t flags, uint32_t length);
// Writes a counted string (u16 length, then the bytes) at out; returns the bytes written.
uint32_t PutCountedText(uint8_t* out, const char* text, uint32_t length);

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
