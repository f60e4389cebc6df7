// One decompression, zlib or bzip2, fed and drained in pieces by its caller. The libraries'
// own headers stay inside decompress.cpp.
#pragma once
#include <stdint.h>

struct Decompressor;

// Results of DecompressStep.
enum DecompressResult { kDecompressMore = 0, kDecompressEnd = 1, kDecompressFailed = 2, kDecompressNoMemory = 3 };

// The libraries' results that callers tell apart.
constexpr int kZlibMemoryError = -4;       // Z_MEM_ERROR
constexpr int kZlibDataError = -3;         // Z_DATA_ERROR
constexpr int kBzip2MemoryError = -3;      // BZ_MEM_ERROR
constexpr int kBzip2DataError = -4;        // BZ_DATA_ERROR

// Starts a decompression for method 1 (zlib) or 2 (bzip2): null for another method or when the
// library fails; *libraryResult then holds the library's result (0 for an unknown method).
Decompressor* DecompressBegin(uint8_t method, int* libraryResult);

// Decompresses from *input (inputSize bytes) into output (room bytes); advances both and reports
// the bytes produced. finish: no more input will come. *libraryResult receives the library's
// result on failure.
DecompressResult DecompressStep(Decompressor* d, const uint8_t** input, uint32_t* inputSize, uint8_t* output,
                                uint32_t room, uint32_t* produced, bool finish, int* libraryResult);

void DecompressEnd(Decompressor* d);

// The 16-bit detail code of a failure: stage in the high byte, the library's result in the low byte.
inline uint16_t DetailCode(uint8_t stage, int libraryResult) {
  return static_cast<uint16_t>((stage << 8) | (static_cast<uint32_t>(libraryResult) & 0xFF));
}
