// The patch encoder: the data of a patch entry that rebuilds a new file from an old one. The
// new file is described as ranges copied from the old file and literal bytes between them
// (package/format.h, patch_block, patch_op and patch_offset), found by a hash index over every
// position of the old file, under a few rules of when a copy is worth its command; both blocks
// are compressed with whichever of zlib and bzip2 gives less, or stored when that is smaller,
// and the smallest patch is kept.
#pragma once
#include <string>

namespace builder {

// One block of a patch entry's data: flags, lengths and the content, compressed when that is
// smaller.
std::string EncodePatchBlock(const std::string& content);

// A patch entry's data that rebuilds newContent from oldContent: the control block, then the
// literal block.
std::string EncodePatch(const std::string& oldContent, const std::string& newContent);

}  // namespace builder
