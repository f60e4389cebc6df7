#include "package/decompress.h"

#include <bzlib.h>
#include <string.h>
#include <zlib.h>

#include "common/file_helpers.h"
#include "package/format.h"

struct Decompressor {
  uint8_t method;
  z_stream zlib;
  bz_stream bzip2;
};

static_assert(Z_MEM_ERROR == kZlibMemoryError && Z_DATA_ERROR == kZlibDataError, "zlib results");
static_assert(BZ_MEM_ERROR == kBzip2MemoryError && BZ_DATA_ERROR == kBzip2DataError, "bzip2 results");

Decompressor* DecompressBegin(uint8_t method, int* libraryResult) {
  *libraryResult = 0;
  if (method != kMethodZlib && method != kMethodBzip2) return nullptr;
  Decompressor* d = static_cast<Decompressor*>(AllocRetry(sizeof(Decompressor)));
  if (!d) {
    *libraryResult = method == kMethodZlib ? Z_MEM_ERROR : BZ_MEM_ERROR;
    return nullptr;
  }
  d->method = method;
  if (method == kMethodZlib) *libraryResult = inflateInit_(&d->zlib, "1.1.3", static_cast<int>(sizeof(z_stream)));
  else *libraryResult = BZ2_bzDecompressInit(&d->bzip2, 0, 0);
  if (*libraryResult != 0) {
    FreeBlock(d);
    return nullptr;
  }
  return d;
}

DecompressResult DecompressStep(Decompressor* d, const uint8_t** input, uint32_t* inputSize, uint8_t* output,
                                uint32_t room, uint32_t* produced, bool finish, int* libraryResult) {
  *produced = 0;
  if (d->method == kMethodZlib) {
    z_stream& z = d->zlib;
    const uint32_t given = *inputSize;
    z.next_in = const_cast<Bytef*>(*input);
    z.avail_in = given;
    z.next_out = output;
    z.avail_out = room;
    int r = inflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    *produced = room - z.avail_out;
    *input = z.next_in;
    *inputSize = z.avail_in;
    *libraryResult = r;
    if (r == Z_STREAM_END) return kDecompressEnd;
    if (r == Z_OK) return kDecompressMore;
    // With finish, inflate says "buffer error" whenever it has not reached the end, also after
    // it filled the room it was given: the caller drains the output and calls again.
    if (r == Z_BUF_ERROR && (*produced > 0 || z.avail_in < given)) return kDecompressMore;
    // Without finish, "no progress" only means the input ran out: the caller feeds more.
    if (r == Z_BUF_ERROR && !finish && z.avail_in == 0 && z.avail_out > 0) return kDecompressMore;
    return r == Z_MEM_ERROR ? kDecompressNoMemory : kDecompressFailed;
  }
  bz_stream& b = d->bzip2;
  uint32_t given = *inputSize;
  b.next_in = reinterpret_cast<char*>(const_cast<uint8_t*>(*input));
  b.avail_in = given;
  b.next_out = reinterpret_cast<char*>(output);
  b.avail_out = room;
  int r = BZ2_bzDecompress(&b);
  *produced = room - b.avail_out;
  *input = reinterpret_cast<const uint8_t*>(b.next_in);
  *inputSize = b.avail_in;
  *libraryResult = r;
  if (r == BZ_STREAM_END) return kDecompressEnd;
  if (r != BZ_OK) return r == BZ_MEM_ERROR ? kDecompressNoMemory : kDecompressFailed;
  // No progress: either the output has no room left (the stream is longer than its room) or
  // the input is used up before the end of the stream.
  if (*produced == 0 && b.avail_in == given && (given > 0 || finish)) {
    *libraryResult = room == 0 ? BZ_OUTBUFF_FULL : BZ_UNEXPECTED_EOF;
    return kDecompressFailed;
  }
  return kDecompressMore;
}

void DecompressEnd(Decompressor* d) {
  if (!d) return;
  if (d->method == kMethodZlib) inflateEnd(&d->zlib);
  else BZ2_bzDecompressEnd(&d->bzip2);
  FreeBlock(d);
}
