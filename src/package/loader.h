// The setup package appended to the installer file.
#pragma once
#include <stdint.h>

#include "package/package_state.h"

// Results of ReadRecordPayload and of loading. A stable value for each reason; kLoadIncomplete
// is the one failure after which the package's texts are loaded (the caller can show (7, 31)).
enum LoadError {
  kLoadOk = 0,
  kLoadReadFailed = 1,      // a record header or payload cannot be read, or runs past the file
  kLoadCannotOpen = 2,      // the setup program cannot be opened
  kLoadNoPackage = 3,       // no package signature
  kLoadIncomplete = 4,      // the data section holds less than its size says
  kLoadNoMemory = 5,        // no memory for a payload
  kLoadFolderNoMemory = 12, // no memory for a language's folder
  kLoadBadData = 31,        // a damaged record: compression, layout or a reference inside it
};

// Finds the package signature in the file; sets the first record offset.
bool LocatePackage(plat::FileHandle file);
// Where the data section's data-size field lies in the file: the package is located and its
// record headers walked as loading walks them, without reading any payload. 0 when there is no
// signature or a record header cannot be read.
uint32_t FindDataStart(plat::FileHandle file);

// Loads every package record from the file named by the setup program path and checks each
// one before it is kept: settings records, every file list entry by entry and the patch
// entries' references to their base entries. kLoadOk when the package is loaded and complete;
// kLoadIncomplete when everything but the file data is there (the package stays loaded);
// any other error leaves nothing loaded. Nothing is shown and the language is not activated:
// the run sequence does both.
LoadError LoadPackage();

// Reads the payload of the record whose 8-byte header was just read: stored, or decompressed
// from its envelope. On success *block owns the content; *size (when given) receives its size.
int ReadRecordPayload(plat::FileHandle file, const uint8_t* header, Block* block, uint32_t* size);

// Picks the screen-size entry for a screen of width x height: an exact match wins; otherwise a
// picture that reaches the screen in one dimension is preferred to one that fits inside it.
// The table is u32 count, then count (width, height) pairs. -1 when it has no entry.
int ChooseScreenEntry(const uint8_t* table, uint32_t size, int width, int height);

// Releases everything LoadPackage kept; safe after a failed or partial load.
void FreePackage();
