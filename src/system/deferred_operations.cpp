// Renames and deletions that wait for the next start of Windows: MoveFileExA on the NT family,
// the "Rename" section of WININIT.INI on the 9x family.
#include <string.h>

#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/profile.h"
#include "system/deferred_operations.h"

namespace {

constexpr char kRenameSection[] = "Rename";
// The name a deletion is first written under; the file itself then gets "NUL" in its place,
// a key the profile functions cannot write.
constexpr char kPlaceholder[] = "xyz";

// The 8.3 form of a path, or the path itself when it has none (a file that does not exist yet).
void ShortForm(const char* path, char* buffer) {
  uint32_t n = plat::ShortPathName(path, buffer, plat::kMaxPath);
  if (n == 0 || n >= plat::kMaxPath) CopyText(buffer, path, plat::kMaxPath);
}

bool IsLineEnd(const char* text, uint32_t at, uint32_t size) {
  return at == size || text[at] == '\r' || text[at] == '\n';
}

// Turns the placeholder entry "xyz=path" of the INI file into "NUL=path".
void TurnPlaceholderIntoNul(const char* ini, const char* path) {
  plat::FileHandle file = OpenExisting(ini, kOpenReadWrite);
  if (file == plat::InvalidFile()) return;
  uint32_t size = FileSizeOf(file);
  char* text = size == plat::kInvalidPosition ? nullptr : static_cast<char*>(AllocRetry(size + 512));
  if (text && ReadExact(file, text, size) == 0) {
    const uint32_t keyLength = sizeof kPlaceholder - 1, pathLength = static_cast<uint32_t>(strlen(path));
    const uint32_t entryLength = keyLength + 1 + pathLength;
    for (uint32_t at = 0; at + entryLength <= size; ++at) {
      // The whole entry: the placeholder at the start of a line, "=", the path and the line's end.
      if ((at > 0 && text[at - 1] != '\n') || memcmp(text + at, kPlaceholder, keyLength) != 0 ||
          text[at + keyLength] != '=' || memcmp(text + at + keyLength + 1, path, pathLength) != 0 ||
          !IsLineEnd(text, at + entryLength, size))
        continue;
      memcpy(text + at, "NUL", 3);
      if (SetPosition(file, 0) == 0) WriteExact(file, text, size);
      break;
    }
  }
  if (text) FreeBlock(text);
  CloseFile(file);
}

}  // namespace

bool ScheduleDeleteAtRestart(const char* newName, const char* path) {
  if (newName) {
    uint32_t attributes = plat::FileAttributes(newName);
    if (attributes != plat::kInvalidAttributes && (attributes & plat::kAttributeReadOnly))
      plat::SetAttributes(newName, attributes & ~plat::kAttributeReadOnly);
  }
  if (g_startup.ntFamily) return plat::MovePathAtRestart(path, newName, newName != nullptr);

  char shortPath[plat::kMaxPath], shortNew[plat::kMaxPath], ini[plat::kMaxPath];
  ShortForm(path, shortPath);
  uint32_t n = plat::WindowsFolder(ini, sizeof ini);
  if (n == 0 || n + sizeof "\\WININIT.INI" > sizeof ini) return false;
  CopyText(ini + n, "\\WININIT.INI", sizeof ini - n);
  if (newName) {
    ShortForm(newName, shortNew);
    bool written = plat::ProfileWriteString(kRenameSection, shortNew, shortPath, ini);
    plat::ProfileWriteString(nullptr, nullptr, nullptr, ini);
    return written;
  }
  if (!plat::ProfileWriteString(kRenameSection, kPlaceholder, shortPath, ini)) return false;
  plat::ProfileWriteString(nullptr, nullptr, nullptr, ini);
  TurnPlaceholderIntoNul(ini, shortPath);
  return true;
}
