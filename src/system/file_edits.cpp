#include "system/file_edits.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/path_variables.h"
#include "package/format.h"
#include "system/list_reader.h"

namespace {

// The search reads the file through a window of 32 KB whose upper half moves to its start when
// the lower half has been searched, so a pattern of up to 16 KB is found wherever it lies.
constexpr uint32_t kSearchWindow = 32768;
constexpr uint32_t kSearchStep = 16384;
constexpr uint32_t kNoPosition = plat::kInvalidPosition;

// One entry of the file edit list, its texts and pattern pointing into the list.
struct EditEntry {
  uint32_t offset;
  uint32_t patternLength;
  uint8_t flags;
  const char* file;
  const char* text;
  const uint8_t* pattern;
};

bool ReadEditEntry(ListReader* r, EditEntry* e) {
  uint32_t reserved;
  return ReadListU32(r, &e->offset) && ReadListU32(r, &e->patternLength) && ReadListU32(r, &reserved) &&
         ReadListU8(r, &e->flags) && ReadListText(r, &e->file) && ReadListText(r, &e->text) &&
         ReadListBytes(r, e->patternLength, &e->pattern);
}

// The first of the starts bytes from[0 .. starts - 1] at which the pattern begins (the caller
// makes sure the whole pattern lies in the buffer from each of them); null when none does.
const uint8_t* FirstMatch(const uint8_t* from, uint32_t starts, const uint8_t* pattern, uint32_t length) {
  const uint8_t* end = from + starts;
  for (const uint8_t* p = from; p < end; ++p) {
    p = static_cast<const uint8_t*>(memchr(p, pattern[0], static_cast<size_t>(end - p)));
    if (!p) return nullptr;
    if (memcmp(p, pattern, length) == 0) return p;
  }
  return nullptr;
}

// The position just after the first occurrence of the pattern in the file of size bytes;
// kNoPosition when there is none, when the pattern is empty or longer than the window's step.
// A read that fails ends the search as the file's end would: only the bytes read are searched.
uint32_t PositionAfterPattern(plat::FileHandle file, uint32_t size, const uint8_t* pattern, uint32_t length) {
  if (length == 0 || length > kSearchStep || size < length) return kNoPosition;
  uint8_t* window = static_cast<uint8_t*>(AllocRetry(kSearchWindow));
  if (!window) return kNoPosition;
  uint32_t found = kNoPosition;
  uint32_t base = 0;  // the file position of window[0]
  uint32_t held = size < kSearchWindow ? size : kSearchWindow;
  bool read = SetPosition(file, 0) == 0 && ReadExact(file, window, held) == 0;
  if (!read) held = 0;
  for (;;) {
    if (read && size - base > held) {
      // Bytes remain unread, so the window is full: the pattern fits at each of the lower
      // half's starts. Then the upper half moves down and the next bytes follow it.
      if (const uint8_t* match = FirstMatch(window, kSearchStep, pattern, length)) {
        found = base + static_cast<uint32_t>(match - window) + length;
        break;
      }
      memmove(window, window + kSearchStep, kSearchWindow - kSearchStep);
      base += kSearchStep;
      uint32_t unread = size - base - kSearchStep;
      uint32_t more = unread < kSearchStep ? unread : kSearchStep;
      read = ReadExact(file, window + kSearchStep, more) == 0;
      held = kSearchStep + (read ? more : 0);
    } else {
      // The last window: every start at which the whole pattern still fits.
      if (held >= length)
        if (const uint8_t* match = FirstMatch(window, held - length + 1, pattern, length))
          found = base + static_cast<uint32_t>(match - window) + length;
      break;
    }
  }
  FreeBlock(window);
  return found;
}

// True when length bytes written at position end at a position a u32 still holds.
bool FitsInFile(uint32_t position, uint64_t length) {
  return position != kNoPosition && position + length < kNoPosition;
}

// Append mode: the file's end, after a line break written first when the entry asks for one
// and the file's last two bytes are not CR LF or LF CR already.
uint32_t AppendPosition(plat::FileHandle file, uint32_t size, bool lineBreak, uint32_t length) {
  if (!lineBreak || size < 2) return size;
  uint8_t last[2];
  if (SetPosition(file, size - 2) != size - 2 || ReadExact(file, last, sizeof last) != 0) return kNoPosition;
  if ((last[0] == '\r' && last[1] == '\n') || (last[0] == '\n' && last[1] == '\r')) return size;
  if (!FitsInFile(size, 2ull + length) || WriteExact(file, "\r\n", 2) != 0) return kNoPosition;
  return size + 2;
}

// Where the entry's text goes in the open file; kNoPosition when it goes nowhere.
uint32_t WritePosition(plat::FileHandle file, const EditEntry& e, uint32_t length) {
  uint32_t size = FileSizeOf(file);
  if (size == kNoPosition) return kNoPosition;
  if (e.flags & lists::kEditAppend) return AppendPosition(file, size, (e.flags & lists::kEditLineBreak) != 0, length);
  if (e.offset == lists::kEditAfterPattern) return PositionAfterPattern(file, size, e.pattern, e.patternLength);
  return e.offset;
}

void ApplyFileEdit(const EditEntry& e) {
  ResolveFileByName(e.file);
  char path[sizeof g_text.sharedPath];
  CopyText(path, g_text.sharedPath, sizeof path);
  char* text = NewExpandedText(e.text);
  if (!text) return;
  uint32_t length = static_cast<uint32_t>(strlen(text));
  if (length > 0) {
    plat::FileHandle file = OpenExisting(path, kOpenReadWrite);
    if (file == plat::InvalidFile() && (e.flags & lists::kEditAppend)) file = CreateNew(path);
    if (file != plat::InvalidFile()) {
      uint32_t at = WritePosition(file, e, length);
      // Writing past the end extends the file; the system fills the gap with zeros.
      if (FitsInFile(at, length) && SetPosition(file, at) == at) WriteExact(file, text, length);
      CloseFile(file);
    }
  }
  FreeBlock(text);
}

}  // namespace

void ApplyFileEditList() {
  ListReader r;
  if (!BeginList(kFileEditList, &r)) return;
  while (NextListEntry(&r)) {
    EditEntry e;
    if (!ReadEditEntry(&r, &e)) break;
    ApplyFileEdit(e);
  }
}
