// Patch entries: a file rebuilt from the content of another entry (its base) by copying ranges
// of the base and inserting literal bytes, as the patch's control block says. The layout of the
// two blocks and of the commands is package/format.h's patch_block, patch_op and patch_offset.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/types.h"

// Not a status: reading a block failed because the user cancelled meanwhile (the install
// status is left as it is).
constexpr int32_t kPatchCancelled = -2;

// Reads one block of a patch from source (the data stream's volume, or any open file, read
// from its current position) into fresh memory: *content (null for an empty block, else to be
// freed with FreeBlock) and *length. *dataLeft holds the bytes of the entry's data not read yet
// and is lowered by what the block takes; a block that claims more is invalid data. name is
// the subject of invalid data. Returns 0, or the status it has set: 12 out of memory, 31
// invalid compressed data, 18 unreadable (subject: the package path); or kPatchCancelled.
int32_t ReadPatchBlock(plat::FileHandle* source, uint32_t* dataLeft, const char* name, uint8_t** content,
                       uint32_t* length);

// Rebuilds the patch entry's file from the base file baseName: reads the patch from source
// (for the data stream's volume, after seeking it to the entry's data offset; any other file
// is read from its current position), writes the result beside the base under the base's name
// with ".$AA" (the last letter raised past names in use), checks size and checksum (asking
// through ConfirmDataError), and moves it over the base file. Progress runs from progressStart
// to progressEnd. True when the base file now holds the rebuilt content; otherwise false with
// the install status set (unless the user cancelled), the output removed and the base left.
bool ApplyPatch(const FileEntry& entry, const char* baseName, plat::FileHandle* source, uint32_t progressStart,
                uint32_t progressEnd);
