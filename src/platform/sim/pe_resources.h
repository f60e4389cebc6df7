// Resources of a PE file: whether it has one of a type and id, and its version resource, read
// the way the system finds it: the resource directory of the image, type 16 (RT_VERSION), its
// first name, that name's first language. The file is
// untrusted: every offset and length is checked before it is used, and a damaged file gives
// false, never a read outside what the file holds.
#pragma once
#include <stdint.h>

#include <functional>
#include <vector>

namespace sim {

// Reads size bytes at offset of the file; false when they cannot all be read.
using ReadAt = std::function<bool(uint64_t offset, void* buffer, uint32_t size)>;

// The VS_VERSIONINFO block (at most 64 KB, as its 16-bit length allows). False when the file is
// not a PE file, has no version resource, or its headers or resource directory are damaged.
bool ReadVersionResource(const ReadAt& read, uint64_t fileSize, std::vector<uint8_t>* block);

// Whether the file holds a resource of that type and id (in any language), as FindResourceA
// finds it in a file loaded with LoadLibraryExA(LOAD_LIBRARY_AS_DATAFILE): kNotAnImage when the
// file could not be loaded that way (no PE file, or damaged headers), kMissing when the image
// has no such resource or its resource directory is damaged.
enum class ResourceLookup { kFound, kMissing, kNotAnImage };
ResourceLookup FindResourceById(const ReadAt& read, uint64_t fileSize, uint32_t type, uint32_t id);
constexpr uint32_t kDialogResource = 5;  // RT_DIALOG

// From a VS_VERSIONINFO block: the file version of its VS_FIXEDFILEINFO (signature 0xFEEF04BD),
// and the language (low word) of the first entry of \VarFileInfo\Translation.
bool BlockFileVersion(const std::vector<uint8_t>& block, uint32_t* versionMs, uint32_t* versionLs);
bool BlockLanguage(const std::vector<uint8_t>& block, uint16_t* language);

}  // namespace sim
