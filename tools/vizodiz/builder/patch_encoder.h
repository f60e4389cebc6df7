// The patch encoder: the data of a patch entry that rebuilds a new file from an old one. The
// new file is described as ranges copied from the old file and literal bytes between them
// (package/format.h, patch_block, patch_op and patch_offset), found by a hash index over every
// position of the old file; both blocks are compressed with whichever of zlib and bzip2 gives
// less, or stored when that is smaller.
#pragma once
#include <string>

namespace builder {

// The two blocks as they are before compression: the commands, and the literal bytes in order.
struct PatchCommands {
  std::string control;
  std::string literals;
};

// The commands that rebuild newContent from oldContent.
PatchCommands DiffFiles(const std::string& oldContent, const std::string& newContent);

// One block of a patch entry's data: flags, lengths and the content, compressed when that is
// smaller.
std::string EncodePatchBlock(const std::string& content);

// A patch entry's data: the control block, then the literal block.
std::string EncodePatch(const std::string& oldContent, const std::string& newContent);

}  // namespace builder
