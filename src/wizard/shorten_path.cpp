#include "wizard/shorten_path.h"

#include <string.h>

void ShortenPath(char* path, size_t maximum) {
  size_t length = strlen(path);
  if (length <= maximum) return;
  const char* first = strchr(path, '\\');
  const char* last = strrchr(path, '\\');
  if (!first || last - first < 4) return;
  size_t last_at = static_cast<size_t>(last - path);
  size_t tail = length - last_at;  // the last backslash and the file name
  size_t cut = static_cast<size_t>(first - path) + 1;
  size_t scan = static_cast<size_t>(first - path);
  // Keep each further leading folder while it and the file name fit before the maximum.
  while (last_at - scan >= 4 && scan + tail < maximum) {
    cut = scan + 1;
    const char* next = strchr(path + cut, '\\');
    if (!next) break;
    scan = static_cast<size_t>(next - path);
  }
  // cut <= last_at - 3, so "..." and the tail fit where the path was: move the tail first.
  memmove(path + cut + 3, path + last_at, tail + 1);
  memcpy(path + cut, "...", 3);
}
