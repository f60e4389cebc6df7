#include "package/data_stream.h"

#include <string.h>

#include "common/bytes.h"
#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "package/decompress.h"
#include "package/messages.h"
#include "package/package_state.h"
#include "package/settings.h"

DataStream g_stream = {plat::InvalidFile(), 0, 0, 0, 0, 0, 0, false};

namespace {

// The most read from the package and written to a file at a time; a smaller entry gets buffers
// of its own size.
constexpr uint32_t kInputChunk = 65536;
constexpr uint32_t kOutputBlock = 262144;
constexpr int32_t kPumpInterval = 4096;

// Detail-code stages: where the decompression failed.
constexpr uint8_t kFileZlibInit = 0x10, kFileZlibInflate = 0x11, kFileBzip2Init = 0x20, kFileBzip2Run = 0x21;
constexpr uint8_t kMemoryStageOffset = 0x20;  // into memory: 0x30, 0x31, 0x40, 0x41

// Replaces the package path's extension (from its last '.', unless a '\' follows it) by .Dnn.
bool NameVolume(char* path, uint32_t number) {
  char* dot = strrchr(path, '.');
  if (!dot || strchr(dot, '\\')) dot = path + strlen(path);
  // ".D" and at least two digits: .D01 ... .D99, .D100
  char extension[16] = ".D0";
  DecimalText(extension + (number < 10 ? 3 : 2), static_cast<int32_t>(number));
  if (static_cast<size_t>(dot - path) + strlen(extension) >= plat::kMaxPath) return false;
  strcpy(dot, extension);
  return true;
}

// Opens the volume now named by the package path and reads its data size.
bool OpenVolume() {
  if (!FileExists(g_text.packagePath)) return false;
  plat::FileHandle h = OpenExisting(g_text.packagePath, kOpenRead);
  if (h == plat::InvalidFile()) return false;
  uint8_t size[data_section::kData];
  if (ReadExact(h, size, data_section::kData) != 0) {  // a volume without its size field is as good as missing
    CloseFile(h);
    return false;
  }
  g_stream.volume = h;
  g_stream.volumeDataSize = ReadU32(size + data_section::kDataSize);
  g_stream.remaining = g_stream.volumeDataSize;
  return true;
}

// Asks for the disk holding the next volume until it is there or the user gives up. Without
// anyone to answer (the silent port answers 0) nobody can insert it: that gives up at once. A
// quiet installation answers Cancel, and then Yes to giving up.
bool PromptForVolume() {
  char prompt[1024];
  for (;;) {
    FormatWithNumber(prompt, sizeof prompt, GetString(7, 28), static_cast<int32_t>(g_stream.volumeNumber + 1));
    int answer = g_options.quiet ? plat::kIdCancel : ShowMessage(prompt, plat::kMbOkCancel | plat::kMbIconInformation);
    if (answer != plat::kIdOk) {
      if (answer == 0 || AskAndNotify(13, 0)) {
        g_run.pageResult = kPageResultCancel;
        CloseDataStream();
        g_run.cancelled = true;
        g_stream.gaveUp = true;
        return false;
      }
    }
    if (OpenVolume()) return true;
  }
}

void Pace(uint32_t requested) {
  g_stream.pumpCountdown -= static_cast<int32_t>(requested > 0x7FFFFFFF ? 0x7FFFFFFF : requested);
  if (g_stream.pumpCountdown <= 0) {
    g_stream.pumpCountdown = kPumpInterval;
    PumpMessages(false);
  }
}

}  // namespace

void ResetDataStream() {
  if (g_stream.volume != plat::InvalidFile()) CloseFile(g_stream.volume);
  g_stream = DataStream{plat::InvalidFile(), 0, 0, 0, 0, 0, 0, false};
}

bool OpenDataStream() {
  CloseDataStream();
  g_stream.volumeNumber = 0;
  g_stream.volumeDataSize = g_package.dataSize;
  g_stream.earlierBytes = 0;
  g_stream.remaining = g_package.dataSize;
  CopyText(g_text.packagePath, g_text.setupProgramPath, sizeof g_text.packagePath);
  g_stream.volume = OpenExisting(g_text.packagePath, kOpenRead);
  if (g_stream.volume == plat::InvalidFile()) return false;
  if (SetPosition(g_stream.volume, g_package.dataStart + data_section::kData) == plat::kInvalidPosition) {
    CloseDataStream();
    return false;
  }
  return true;
}

void CloseDataStream() {
  CloseFile(g_stream.volume);
  g_stream.volume = plat::InvalidFile();
}

plat::FileHandle NextVolume() {
  CloseDataStream();
  ++g_stream.volumeNumber;
  g_stream.earlierBytes += g_stream.volumeDataSize;
  g_stream.volumeDataSize = 0;
  g_stream.remaining = 0;
  if (!NameVolume(g_text.packagePath, g_stream.volumeNumber)) return plat::InvalidFile();
  if (OpenVolume()) return g_stream.volume;
  if (!g_options.temporaryCopy || !PromptForVolume()) return plat::InvalidFile();
  return g_stream.volume;
}

int SeekData(uint32_t offset) {
  while (offset >= g_stream.earlierBytes + g_stream.volumeDataSize) {
    g_stream.remaining = 0;
    if (NextVolume() == plat::InvalidFile()) return g_stream.gaveUp ? kStreamCancelled : kStreamUnreadable;
  }
  // Files are installed in stream order: data in a volume already left cannot be reached.
  if (offset < g_stream.earlierBytes || g_stream.volume == plat::InvalidFile()) return kStreamUnreadable;
  uint64_t p = offset - g_stream.earlierBytes;
  if (g_stream.volumeNumber == 0) p += g_package.dataStart;
  p += data_section::kData;
  // A position past 4 GiB is beyond any file the stream can be read from.
  if (p >= plat::kInvalidPosition || SetPosition(g_stream.volume, static_cast<uint32_t>(p)) == plat::kInvalidPosition)
    return kStreamUnreadable;
  g_stream.remaining = g_stream.volumeDataSize - static_cast<uint32_t>(offset - g_stream.earlierBytes);
  return kStreamOk;
}

int ReadData(plat::FileHandle* file, void* buffer, uint32_t size) {
  int result = 0;
  if (*file != g_stream.volume || *file == plat::InvalidFile()) {
    result = ReadExact(*file, buffer, size);
  } else {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint32_t n = size;
    while (n > 0) {
      if (n <= g_stream.remaining) {
        if (ReadExact(*file, out, n) != 0) result = 1;
        else g_stream.remaining -= n;
        break;
      }
      if (g_stream.remaining > 0) {
        if (ReadExact(*file, out, g_stream.remaining) != 0) {
          result = 1;
          break;
        }
        out += g_stream.remaining;
        n -= g_stream.remaining;
        g_stream.remaining = 0;
      }
      *file = NextVolume();
      if (*file == plat::InvalidFile()) {
        result = 1;
        break;
      }
    }
  }
  Pace(size);
  return result;
}

namespace {

// Where decompressed output goes: the next output buffer and its room, and what is done with
// each piece produced (false: it could not be written).
struct Output {
  uint8_t* buffer;  // where the next output goes
  uint32_t room;
  // Takes produced bytes; last: the decompression is over. False when they cannot be written.
  bool (*take)(Output* out, uint32_t produced, bool last);
  uint8_t* block;  // files: the output block, written when full and at the end
  plat::FileHandle file;
  uint64_t written;
  uint32_t checksum;
  uint8_t method;  // read from the stream
  uint32_t blockSize;  // files: the output block's size
};

bool WriteToFile(Output* out, uint32_t produced, bool last) {
  out->buffer += produced;
  out->room -= produced;
  uint32_t pending = static_cast<uint32_t>(out->buffer - out->block);
  if (pending == 0 || (out->room > 0 && !last)) return true;
  if (WriteExact(out->file, out->block, pending) != 0) return false;
  out->checksum = RotateAddChecksum(out->checksum, out->block, pending);
  out->written += pending;
  out->buffer = out->block;
  out->room = out->blockSize;
  return true;
}

bool AdvanceInMemory(Output* out, uint32_t produced, bool) {
  out->buffer += produced;
  out->room -= produced;
  out->written += produced;
  return true;
}

// The loop shared by both unpack operations: reads the method byte, feeds the stream in
// chunks of at most kInputChunk bytes and hands every piece of output on, at most size bytes in all. The
// decompressor's room ends at size; once size bytes are out, it gets one spare byte of its own,
// so that a stream which would produce more is told from one of exactly that size before any
// byte past it is handed on. stageBase: 0 for files, 0x20 for memory (detail codes 0x1x/0x2x
// and 0x3x/0x4x).
int Unpack(plat::FileHandle* source, uint32_t length, uint32_t size, uint8_t stageBase, Output* out) {
  uint8_t& method = out->method;
  if (ReadData(source, &method, 1) != 0) return kUnpackDataError;
  uint64_t s = length ? length - 1u : 0;
  if (length == 0) {
    uint32_t fileSize = FileSizeOf(*source);
    uint32_t here = TellPosition(*source);
    s = (fileSize == plat::kInvalidPosition || here == plat::kInvalidPosition || fileSize < here) ? 0 : fileSize - here;
  }
  if (s == 0) return kUnpackOk;

  const uint32_t chunk = s < kInputChunk ? static_cast<uint32_t>(s) : kInputChunk;
  uint8_t* input = static_cast<uint8_t*>(AllocRetry(chunk));
  if (!input) return kUnpackNoMemory;
  int library = 0;
  Decompressor* d = DecompressBegin(method, &library);
  if (!d) {
    bool zlib = method == kMethodZlib;
    if (zlib || method == kMethodBzip2) g_stream.detailCode = DetailCode(stageBase + (zlib ? kFileZlibInit : kFileBzip2Init), library);
    FreeBlock(input);
    return (library == (zlib ? kZlibMemoryError : kBzip2MemoryError) && library != 0) ? kUnpackNoMemory : kUnpackDataError;
  }
  const uint8_t stage = stageBase + (method == kMethodZlib ? kFileZlibInflate : kFileBzip2Run);
  int result = kUnpackOk;
  const uint8_t* next = input;
  uint32_t available = 0;
  uint64_t total = 0;  // bytes handed on so far: never more than size
  uint8_t spare;       // room past size: output there means the stream is longer than its size
  for (;;) {
    if (available == 0 && s > 0) {
      uint32_t n = s < chunk ? static_cast<uint32_t>(s) : chunk;
      if (ReadData(source, input, n) != 0) {
        result = g_stream.gaveUp ? kUnpackCancelled : kUnpackReadFailed;
        break;
      }
      s -= n;
      next = input;
      available = n;
    }
    uint8_t* to = out->buffer;
    uint32_t room = out->room;
    if (total == size) {
      to = &spare;
      room = 1;
    } else if (size - total < room) {
      room = static_cast<uint32_t>(size - total);
    }
    uint32_t produced = 0;
    bool finish = s == 0 && available == 0;
    DecompressResult r = DecompressStep(d, &next, &available, to, room, &produced, finish, &library);
    if (to == &spare && produced != 0) {
      g_stream.detailCode = DetailCode(stage, kDetailLongerThanSize);
      result = kUnpackDataError;
      break;
    }
    total += produced;
    if (!out->take(out, produced, r != kDecompressMore)) {
      result = kUnpackWriteFailed;
      break;
    }
    if (r == kDecompressEnd) {
      if (method == kMethodZlib) g_stream.detailCode = 0;
      break;
    }
    if (r != kDecompressMore) {
      g_stream.detailCode = DetailCode(stage, library);
      result = r == kDecompressNoMemory ? kUnpackNoMemory : kUnpackDataError;
      break;
    }
  }
  DecompressEnd(d);
  FreeBlock(input);
  return result;
}

}  // namespace

int UnpackToFile(plat::FileHandle target, plat::FileHandle* source, uint32_t length, uint32_t size,
                 uint64_t* counter, uint32_t* checksum) {
  if (counter) *counter = 0;
  if (checksum) *checksum = 0;
  const uint32_t blockSize = size == 0 ? 1 : size < kOutputBlock ? size : kOutputBlock;
  uint8_t* block = static_cast<uint8_t*>(AllocRetry(blockSize));
  if (!block) return kUnpackNoMemory;
  Output out = {block, blockSize, WriteToFile, block, target, 0, 0, 0, blockSize};
  int result = Unpack(source, length, size, 0, &out);
  FreeBlock(block);
  if (counter) *counter = out.written;
  if (checksum) *checksum = out.checksum;
  return result;
}

int UnpackToMemory(uint8_t* destination, plat::FileHandle* source, uint32_t size, uint32_t length) {
  Output out = {destination, size, AdvanceInMemory, nullptr, plat::InvalidFile(), 0, 0, 0, 0};
  int result = Unpack(source, length, size, kMemoryStageOffset, &out);
  // The destination is exactly as large as the content: a stream that ends short of it does
  // not hold what its size says.
  if (result == kUnpackOk && out.room != 0) {
    g_stream.detailCode = out.method == kMethodZlib ? DetailCode(kMemoryStageOffset + kFileZlibInflate, kZlibDataError)
                               : DetailCode(kMemoryStageOffset + kFileBzip2Run, kBzip2DataError);
    result = kUnpackDataError;
  }
  return result;
}
