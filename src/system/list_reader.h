// Reading the INI, registry and file edit lists of the active language: each list is
// unscrambled in place the first time it is read, then walked entry by entry. Every field is
// checked against the list's payload; a field that does not fit (a count that runs past the
// payload, a text without its NUL, a pattern longer than what is left) ends the list there.
#pragma once
#include <stdint.h>

#include "package/package_state.h"

enum PackageList { kIniList = 0, kRegistryList = 1, kFileEditList = 2 };

struct ListReader {
  const uint8_t* data;
  uint32_t size;
  uint32_t at;         // the next byte to read
  uint32_t remaining;  // entries still to read, the current one included
  bool broken;         // a field did not fit: the list ends
};

// Starts on the active language's list: false when it has none or it is empty (count 0, or no
// room for the count).
bool BeginList(PackageList which, ListReader* r);
// Moves to the next entry: false after the last one or once the list is broken.
bool NextListEntry(ListReader* r);

// The fields of the current entry, in order. Each returns false (and marks the list broken)
// when the field does not fit in the payload; the out-value is then left zero or null.
bool ReadListU8(ListReader* r, uint8_t* value);
bool ReadListU32(ListReader* r, uint32_t* value);
bool ReadListText(ListReader* r, const char** text);
bool ReadListBytes(ListReader* r, uint32_t length, const uint8_t** bytes);
