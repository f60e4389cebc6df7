// The setup package appended to the installer file.
#pragma once
#include <stdint.h>

#include "package/package_state.h"

// Results of ReadRecordPayload and of loading.
enum LoadError { kLoadOk = 0, kLoadReadFailed = 1, kLoadNoMemory = 5, kLoadFolderNoMemory = 12, kLoadBadData = 31 };

// Finds the package signature in the file; sets the first record offset.
bool LocatePackage(plat::FileHandle file);

// Loads every package record from the file named by the setup program path. True when the
// package is loaded and complete. A malformed package is refused without a message; an
// incomplete data section shows string (7, 31).
bool LoadPackage();

// Reads the payload of the record whose 8-byte header was just read: stored, or decompressed
// from its envelope. On success *block owns the content; *size (when given) receives its size.
int ReadRecordPayload(plat::FileHandle file, const uint8_t* header, Block* block, uint32_t* size);

// Picks the screen-size entry for a screen of width x height: an exact match wins; otherwise a
// picture that reaches the screen in one dimension is preferred to one that fits inside it.
// The table is u32 count, then count (width, height) pairs. -1 when it has no entry.
int ChooseScreenEntry(const uint8_t* table, uint32_t size, int width, int height);

// Releases everything LoadPackage kept; safe after a failed or partial load.
void FreePackage();
