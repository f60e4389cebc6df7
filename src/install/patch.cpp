#include "install/patch.h"

#include <string.h>

#include "common/bytes.h"
#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/install_loop.h"
#include "install/install_status.h"
#include "package/data_stream.h"
#include "package/format.h"
#include "platform/files.h"

namespace {

constexpr uint32_t kOutputBufferSize = 32768;
constexpr uint32_t kCopyBufferSize = 65536;
constexpr char kOutputSuffix[] = ".$AA";
constexpr uint32_t kProgressUnit = 10000;

// A read of the patch's data failed: a volume the user gave up on is a cancel with status 15;
// a failure while the user cancelled on the progress page adds nothing; otherwise the package
// cannot be read.
int32_t ReadFailure() {
  if (g_stream.gaveUp) {
    SetInstallStatus(kStatusCancelled, nullptr);
    return kStatusCancelled;
  }
  if (g_run.pageResult == kPageResultCancel) return kPatchCancelled;
  SetInstallStatus(kStatusUnreadable, g_text.packagePath);
  return kStatusUnreadable;
}

int32_t InvalidData(const char* name) {
  g_stream.detailCode = 0;
  SetInstallStatus(kStatusInvalidData, name);
  return kStatusInvalidData;
}

// Reads a little-endian u16 (wide: u32) field of the block header, within the entry's data.
int32_t ReadLength(plat::FileHandle* source, uint32_t* dataLeft, bool wide, const char* name, uint32_t* value) {
  const uint32_t size = wide ? 4 : 2;
  if (*dataLeft < size) return InvalidData(name);
  uint8_t bytes[4];
  if (ReadData(source, bytes, size) != 0) return ReadFailure();
  *dataLeft -= size;
  *value = wide ? ReadU32(bytes) : ReadU16(bytes);
  return 0;
}

// The work of one ApplyPatch: the files, the blocks in memory and where each is read.
struct Patcher {
  const FileEntry* entry;
  plat::FileHandle base;
  plat::FileHandle output;
  char outputName[plat::kMaxPath];
  uint8_t* control;
  uint32_t controlLength, controlAt;
  uint8_t* literals;
  uint32_t literalLength, literalAt;
  uint8_t* buffer;  // the output buffer, kOutputBufferSize bytes
  uint32_t buffered;
  uint8_t* copy;    // the copy buffer, kCopyBufferSize bytes
  uint64_t written;   // bytes written to the output file
  uint32_t checksum;  // of the bytes written
  int64_t position;   // in the base: where the previous copy ended
};

// Writes the output buffer out and adds it to the checksum.
bool Flush(Patcher* p) {
  if (p->buffered == 0) return true;
  if (WriteExact(p->output, p->buffer, p->buffered) != 0) {
    SetInstallStatus(plat::LastError() == plat::kErrorDiskFull ? kStatusDiskFull : kStatusCannotWrite, p->outputName);
    return false;
  }
  p->checksum = RotateAddChecksum(p->checksum, p->buffer, p->buffered);
  p->written += p->buffered;
  p->buffered = 0;
  return true;
}

// Appends bytes to the output. The rebuilt file is never longer than the entry's size: a patch
// that makes more is damaged, found before a byte past the size is written.
bool Emit(Patcher* p, const uint8_t* data, uint32_t size) {
  if (p->written + p->buffered + size > p->entry->size) {
    InvalidData(p->entry->strings[0]);
    return false;
  }
  while (size > 0) {
    uint32_t n = kOutputBufferSize - p->buffered;
    if (n > size) n = size;
    memcpy(p->buffer + p->buffered, data, n);
    p->buffered += n;
    data += n;
    size -= n;
    if (p->buffered == kOutputBufferSize && !Flush(p)) return false;
  }
  return true;
}

bool Insert(Patcher* p, uint32_t count) {
  if (!p->literals || count > p->literalLength - p->literalAt) {
    SetInstallStatus(kStatusCannotWrite, p->outputName);
    return false;
  }
  const uint8_t* from = p->literals + p->literalAt;
  p->literalAt += count;
  return Emit(p, from, count);
}

// The next count bytes of the control block, or null (invalid data) when the block ends first.
const uint8_t* TakeControl(Patcher* p, uint32_t count) {
  if (count > p->controlLength - p->controlAt) {
    InvalidData(p->entry->strings[0]);
    return nullptr;
  }
  const uint8_t* at = p->control + p->controlAt;
  p->controlAt += count;
  return at;
}

// A value of bits bits with the given sign bit, as a signed number (two's complement).
int64_t Signed(uint32_t value, uint32_t sign) {
  return (value & sign) ? static_cast<int64_t>(value) - 2 * static_cast<int64_t>(sign) : value;
}

int64_t Biased(int64_t value, int32_t bias) { return value < 0 ? value - bias : value + bias; }

// Reads a copy's offset in any of its forms.
bool ReadOffset(Patcher* p, int64_t* offset) {
  using namespace patch_offset;
  const uint8_t* h = TakeControl(p, 1);
  if (!h) return false;
  if (*h <= kWordLast) {
    const uint8_t* low = TakeControl(p, 1);
    if (!low) return false;
    *offset = Biased(Signed(static_cast<uint32_t>(*h) << 8 | *low, kWordSign), kWordBias);
  } else if (*h <= kByteLast) {
    *offset = Signed(*h & 0x3Fu, kByteSign);
  } else {
    const uint8_t* rest = TakeControl(p, 2);
    if (!rest) return false;
    uint32_t value = (*h & 0x3Fu) << 16 | static_cast<uint32_t>(rest[0]) << 8 | rest[1];
    if (value == kEscapeValue) {
      const uint8_t* b = TakeControl(p, 4);
      if (!b) return false;
      uint32_t wide = static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 |
                      static_cast<uint32_t>(b[2]) << 8 | b[3];
      *offset = Biased(static_cast<int32_t>(wide), kLongBias);
    } else {
      *offset = Biased(Signed(value, kLongSign), kLongBias);
    }
  }
  return true;
}

// Copies length bytes of the base, from the previous copy's end plus offset, in pieces of the
// copy buffer. A range that does not lie inside the base cannot be read from it.
bool Copy(Patcher* p, int64_t offset, uint32_t length) {
  const int64_t start = p->position + offset;
  if (start < 0 || start + length > int64_t(plat::kInvalidPosition) ||
      SetPosition(p->base, static_cast<uint32_t>(start)) == plat::kInvalidPosition) {
    SetInstallStatus(kStatusUnreadable, g_text.sharedPath);
    return false;
  }
  for (uint32_t left = length; left > 0;) {
    uint32_t n = left < kCopyBufferSize ? left : kCopyBufferSize;
    if (ReadExact(p->base, p->copy, n) != 0) {
      SetInstallStatus(kStatusUnreadable, g_text.sharedPath);
      return false;
    }
    if (!Emit(p, p->copy, n)) return false;
    left -= n;
  }
  p->position = start + length;
  return true;
}

// Carries out one command of the control block.
bool RunCommand(Patcher* p) {
  using namespace patch_op;
  const uint8_t* op = TakeControl(p, 1);
  if (!op) return false;
  uint32_t inserted = 0, copied = 0;
  if (*op == kLongCopy) {
    const uint8_t* n = TakeControl(p, 2);
    if (!n) return false;
    copied = ReadU16(n) + kLongCopyBias;
  } else if (*op <= kLastCopy) {
    copied = *op + 1u;
  } else if (*op <= kLastInsert) {
    inserted = (*op & kLowFive) + 1u;
  } else {
    inserted = (*op >> kInsertCopyShift) & 3u;
    copied = (*op & kLowFive) + kInsertCopyBias;
  }
  if (inserted && !Insert(p, inserted)) return false;
  if (!copied) return true;
  int64_t offset;
  return ReadOffset(p, &offset) && Copy(p, offset, copied);
}

// The output's name: the base's name with ".$AA", its last letter raised while a file of that
// name is there.
bool ChooseOutputName(const char* baseName, char* name) {
  size_t n = strlen(baseName);
  if (n + sizeof kOutputSuffix > plat::kMaxPath) return false;
  memcpy(name, baseName, n);
  memcpy(name + n, kOutputSuffix, sizeof kOutputSuffix);
  char& last = name[n + sizeof kOutputSuffix - 2];
  while (plat::FileAttributes(name) != plat::kInvalidAttributes) {
    if (last == 'Z') return false;
    ++last;
  }
  return true;
}

void ShowProgress(const Patcher* p, uint32_t start, uint32_t end, uint32_t* shown) {
  if (start == end) return;
  const uint64_t units = (uint64_t(p->entry->size) + kProgressUnit) / kProgressUnit;
  const uint64_t done = (p->written + p->buffered + kProgressUnit) / kProgressUnit;
  const int64_t percent = int64_t(start) + int64_t(done) * (int64_t(end) - int64_t(start)) / int64_t(units);
  if (static_cast<uint32_t>(percent) != *shown) {
    *shown = static_cast<uint32_t>(percent);
    SetProgress(*shown);
  }
}

// Reads both blocks and rebuilds the file into the open output; the output is still to be
// closed. False with the status set (or the user cancelled).
bool Rebuild(Patcher* p, plat::FileHandle* source, uint32_t progressStart, uint32_t progressEnd) {
  const char* name = p->entry->strings[0];
  uint32_t dataLeft = p->entry->dataLength;
  p->buffer = static_cast<uint8_t*>(AllocRetry(kOutputBufferSize));
  if (!p->buffer) {
    SetInstallStatus(kStatusOutOfMemory, nullptr);
    return false;
  }
  if (ReadPatchBlock(source, &dataLeft, name, &p->control, &p->controlLength) != 0) return false;
  if (ReadPatchBlock(source, &dataLeft, name, &p->literals, &p->literalLength) != 0) return false;
  p->copy = static_cast<uint8_t*>(AllocRetry(kCopyBufferSize));
  if (!p->copy) {
    SetInstallStatus(kStatusOutOfMemory, nullptr);
    return false;
  }
  uint32_t shown = progressStart;
  while (p->controlAt < p->controlLength) {
    if (!RunCommand(p)) return false;
    ShowProgress(p, progressStart, progressEnd, &shown);
  }
  return Flush(p);
}

}  // namespace

int32_t ReadPatchBlock(plat::FileHandle* source, uint32_t* dataLeft, const char* name, uint8_t** content,
                       uint32_t* length) {
  *content = nullptr;
  *length = 0;
  uint8_t flags;
  if (*dataLeft < 1) return InvalidData(name);
  if (ReadData(source, &flags, 1) != 0) return ReadFailure();
  *dataLeft -= 1;
  uint32_t size;
  int32_t status = ReadLength(source, dataLeft, (flags & patch_block::kLengthU32) != 0, name, &size);
  if (status != 0) return status;
  if (size == 0) return 0;
  const bool compressed = (flags & patch_block::kCompressed) != 0;
  uint32_t packed = size;
  if (compressed) {
    status = ReadLength(source, dataLeft, (flags & patch_block::kPackedLengthU32) != 0, name, &packed);
    if (status != 0) return status;
    if (packed == 0) return InvalidData(name);  // not even the method byte
  }
  // The block's bytes lie inside the entry's data: a length that claims more is damaged, and
  // is refused before anything is allocated for it.
  if (packed > *dataLeft) return InvalidData(name);
  uint8_t* block = static_cast<uint8_t*>(AllocRetry(size));
  if (!block) {
    SetInstallStatus(kStatusOutOfMemory, nullptr);
    return kStatusOutOfMemory;
  }
  if (compressed) {
    int result = UnpackToMemory(block, source, size, packed);
    if (result != kUnpackOk) {
      FreeBlock(block);
      if (result == kUnpackReadFailed || result == kUnpackCancelled) return ReadFailure();
      if (result == kUnpackNoMemory) {
        SetInstallStatus(kStatusOutOfMemory, nullptr);
        return kStatusOutOfMemory;
      }
      SetInstallStatus(kStatusInvalidData, name);  // the detail code tells where
      return kStatusInvalidData;
    }
  } else if (ReadData(source, block, size) != 0) {
    FreeBlock(block);
    return ReadFailure();
  }
  *dataLeft -= packed;
  *content = block;
  *length = size;
  return 0;
}

bool ApplyPatch(const FileEntry& entry, const char* baseName, plat::FileHandle* source, uint32_t progressStart,
                uint32_t progressEnd) {
  // A downloaded patch is handed over as its open file, positioned at its first byte.
  if (source == &g_stream.volume && StatusFromStream(SeekData(entry.dataOffset)) != 0) return false;
  Patcher p = {};
  p.entry = &entry;
  p.output = plat::InvalidFile();
  p.base = OpenExisting(baseName, kOpenRead);
  if (p.base == plat::InvalidFile()) {
    SetInstallStatus(kStatusCannotOpen, baseName);
    return false;
  }
  bool named = ChooseOutputName(baseName, p.outputName);
  if (named) p.output = CreateAlways(p.outputName);
  if (p.output == plat::InvalidFile()) {
    SetInstallStatus(kStatusCannotCreate, named ? p.outputName : baseName);
    CloseFile(p.base);
    return false;
  }
  bool rebuilt = Rebuild(&p, source, progressStart, progressEnd);
  FreeBlock(p.buffer);
  FreeBlock(p.copy);
  FreeBlock(p.control);
  FreeBlock(p.literals);
  CloseFile(p.base);
  if (rebuilt && (entry.flags & entry_flag::kHasFileTimes)) {
    uint64_t times[3];
    for (int i = 0; i < 3; ++i) times[i] = (uint64_t(entry.fileTimes[2 * i + 1]) << 32) | entry.fileTimes[2 * i];
    plat::SetFileTimes(p.output, &times[0], &times[1], &times[2]);
  }
  CloseFile(p.output);
  if (rebuilt && !(p.written == entry.size && p.checksum == entry.checksum) && !ConfirmDataError()) rebuilt = false;
  if (rebuilt && !(plat::DeletePath(baseName) && plat::MovePath(p.outputName, baseName))) {
    SetInstallStatus(kStatusCannotCreate, baseName);
    rebuilt = false;
  }
  if (!rebuilt) plat::DeletePath(p.outputName);
  return rebuilt;
}
