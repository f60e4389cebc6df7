// The file data stream: the data section of the setup program, continued in the volumes
// .D01, .D02, ... beside it. Files are read from it in stream order.
#pragma once
#include <stdint.h>

#include "platform/types.h"

struct DataStream {
  plat::FileHandle volume;   // the current volume, or plat::InvalidFile()
  uint32_t volumeNumber;     // 0: the setup program
  uint32_t volumeDataSize;   // data bytes held by the current volume
  uint64_t earlierBytes;     // stream bytes held by the volumes before it
  uint32_t remaining;        // bytes between the read position and the end of the volume's data
  int32_t pumpCountdown;     // bytes left before the next message pump
  uint16_t detailCode;       // the last decompression failure (stage << 8 | library result)
  bool gaveUp;               // the user gave up on a missing volume (the run is cancelled)
};

// The detail code of a decompression failure: the high byte says where it happened (0x10 zlib
// start, 0x11 zlib inflate, 0x20 bzip2 start, 0x21 bzip2 decompression, while writing a file;
// 0x30, 0x31, 0x40, 0x41 the same into memory), the low byte what: the library's result (two's
// complement for negative results), or kDetailLongerThanSize when the stream holds more than
// its declared size. zlib's results run from -6 to 2 and bzip2's from -9 to 4: none is 0x80.
constexpr uint8_t kDetailLongerThanSize = 0x80;

extern DataStream g_stream;

// Results of UnpackToFile and UnpackToMemory.
enum UnpackResult {
  kUnpackOk = 0,
  kUnpackDataError = 1,
  kUnpackNoMemory = 2,
  kUnpackReadFailed = 3,
  kUnpackWriteFailed = 4,
  kUnpackCancelled = 5,  // the user gave up on a missing volume
};

// Results of SeekData. The failure is the caller's to report (the package path then names the
// volume that could not be read).
enum StreamResult { kStreamOk = 0, kStreamUnreadable = 1, kStreamCancelled = 2 };

void ResetDataStream();

// Opens the setup program at the start of its data; false when it cannot (the package path
// names it).
bool OpenDataStream();
void CloseDataStream();

// Positions the stream at a data offset, crossing into later volumes (asking for a missing one
// from a temporary copy): a StreamResult.
int SeekData(uint32_t offset);

// Reads size bytes. From the current volume (crossing into the next volumes, whose handle is
// stored back through *file) or, for any other handle, straight from that file. 0 or 1.
int ReadData(plat::FileHandle* file, void* buffer, uint32_t size);

// Closes the current volume and opens the next one; plat::InvalidFile() when it is missing.
plat::FileHandle NextVolume();

// Decompresses one file's data (method byte and stream, length bytes; 0: up to the end of the
// file) into target, writing at most size bytes (the entry's declared size): a stream that
// holds more is a data error (detail kDetailLongerThanSize), found before a byte past size is
// written. A stream that holds less is not an error here: counter tells. counter and checksum,
// when given, receive the bytes written and their rotate-and-add checksum.
int UnpackToFile(plat::FileHandle target, plat::FileHandle* source, uint32_t length, uint32_t size,
                 uint64_t* counter, uint32_t* checksum);

// Decompresses length bytes (method byte and stream; 0: up to the end of the file) into
// destination, which holds exactly size bytes: a stream shorter or longer than size is a data
// error.
int UnpackToMemory(uint8_t* destination, plat::FileHandle* source, uint32_t size, uint32_t length);

