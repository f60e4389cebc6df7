/*
 * Thin wrappers that turn the platform's file, seek and memory calls into the installer's
 * conventions: plat::InvalidFile() for a failed open, small error numbers for reads and writes,
 * and plat::kInvalidPosition for any failed or too-large position. All four position helpers go
 * through one seek routine and share its 32-bit limit. FileSizeOf builds on them by seeking to the
 * end and back.
 */
#include "common/file_helpers.h"

#include "platform/files.h"

plat::FileHandle OpenExisting(const char* path, OpenMode mode) {
  uint32_t access = 0;
  if (mode & kOpenRead) access |= plat::kGenericRead;
  if (mode & kOpenWrite) access |= plat::kGenericWrite;
  uint32_t share = (mode & kOpenRead) ? plat::kShareRead : 0;
  return plat::FileOpen(path, access, share, plat::kOpenExistingDisposition);
}

plat::FileHandle CreateAlways(const char* path) {
  return plat::FileOpen(path, plat::kGenericWrite, 0, plat::kCreateAlwaysDisposition);
}

plat::FileHandle CreateNew(const char* path) {
  return plat::FileOpen(path, plat::kGenericRead | plat::kGenericWrite, 0, plat::kCreateNew);
}

void CloseFile(plat::FileHandle file) {
  if (file != plat::InvalidFile()) plat::FileClose(file);
}

int ReadExact(plat::FileHandle file, void* buffer, uint32_t size) {
  uint32_t done = 0;
  // A short read counts as a failure, just as a failed call does.
  if (!plat::FileRead(file, buffer, size, &done) || done != size) return 1;
  return 0;
}

int WriteExact(plat::FileHandle file, const void* buffer, uint32_t size) {
  uint32_t done = 0;
  if (!plat::FileWrite(file, buffer, size, &done)) return 2;
  return done == size ? 0 : 3;
}

static uint32_t Seek(plat::FileHandle file, int64_t distance, uint32_t origin) {
  uint64_t position = 0;
  // Positions at or above plat::kInvalidPosition do not fit the 32-bit result and are reported as
  // that value.
  if (!plat::FileSeek(file, distance, origin, &position) || position >= plat::kInvalidPosition)
    return plat::kInvalidPosition;
  return static_cast<uint32_t>(position);
}

uint32_t SetPosition(plat::FileHandle file, uint32_t offset) { return Seek(file, offset, plat::kFileBegin); }
uint32_t MovePosition(plat::FileHandle file, int32_t distance) { return Seek(file, distance, plat::kFileCurrent); }
uint32_t SetPositionFromEnd(plat::FileHandle file, int32_t distance) { return Seek(file, distance, plat::kFileEnd); }
uint32_t TellPosition(plat::FileHandle file) { return Seek(file, 0, plat::kFileCurrent); }

uint32_t FileSizeOf(plat::FileHandle file) {
  uint32_t here = TellPosition(file);
  if (here == plat::kInvalidPosition) return plat::kInvalidPosition;
  uint32_t size = SetPositionFromEnd(file, 0);
  // The saved position is restored before the end offset, which is the size, is returned.
  SetPosition(file, here);
  return size;
}

bool FileExists(const char* path) { return plat::FindFirstExists(path); }

void* AllocRetry(size_t size) {
  void* block = plat::MemAlloc(size);
  if (!block) {
    // Only one retry after compacting; null when both attempts fail.
    plat::MemCompact();
    block = plat::MemAlloc(size);
  }
  return block;
}

void FreeBlock(void* block) {
  if (block) plat::MemFree(block);
}
