/*
 * Edits and compares backslash-separated ANSI paths in place, each writing routine bounded by the
 * caller's capacity.
 */
#include "common/paths.h"

#include <string.h>

void AppendBackslash(char* path, size_t capacity) {
  size_t n = strlen(path);
  // n + 1 >= capacity means there is no room for both the backslash and the terminator, so the
  // path is left as it is.
  if (n == 0 || path[n - 1] == '\\' || n + 1 >= capacity) return;
  path[n] = '\\';
  path[n + 1] = 0;
}

void StripBackslash(char* path) {
  size_t n = strlen(path);
  if (n > 3 && path[n - 1] == '\\') path[n - 1] = 0;
}

void CopyText(char* destination, const char* source, size_t capacity) {
  if (capacity == 0) return;
  size_t n = strlen(source);
  if (n >= capacity) n = capacity - 1;
  memcpy(destination, source, n);
  destination[n] = 0;
}

bool SameTextIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a + 32) : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
    // Reaching a shared terminator after equal characters means equal; only A to Z are folded.
    if (!x) return true;
  }
}

bool StartsWithTextIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char x = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
    char y = (*prefix >= 'A' && *prefix <= 'Z') ? static_cast<char>(*prefix + 32) : *prefix;
    if (x != y) return false;
  }
  return true;
}

bool FolderOfPath(const char* path, char* folder, size_t capacity) {
  const char* cut = strrchr(path, '\\');
  if (!cut) return false;
  size_t length = static_cast<size_t>(cut - path);
  // A cut right after a drive letter keeps the backslash: "C:\a.txt" gives "C:\", while
  // "C:\a\b.txt" gives "C:\a".
  if (length == 2 && path[1] == ':') ++length;
  if (length + 1 > capacity) return false;
  memcpy(folder, path, length);
  folder[length] = 0;
  return true;
}
