// Fuzz target: any text as marked-up page text. The parser must stay inside its buffers, and
// what it produces must be consistent: spans inside the plain text, link records inside the
// link list, each target ending inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "wizard/markup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // up to the first NUL, as the package's texts are
  MarkupText parsed;
  if (ParseMarkup(text.c_str(), &parsed) != kMarkupOk) return 0;
  if (parsed.length > text.size() || strlen(parsed.text) != parsed.length) abort();
  for (uint32_t i = 0; i < parsed.span_count; ++i) {
    const MarkupSpan& s = parsed.spans[i];
    if (s.start > s.end || s.end > parsed.length) abort();
  }
  if (parsed.link_list) {
    uint32_t at = 0;
    for (;;) {
      if (at + 4 > parsed.link_list_size) abort();
      int32_t start;
      memcpy(&start, parsed.link_list + at, 4);
      if (start == -1) break;
      const void* end = memchr(parsed.link_list + at + 4, 0, parsed.link_list_size - at - 4);
      if (!end) abort();
      uint32_t target = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - (parsed.link_list + at + 4)) + 1;
      at += 4 + (target + 3) / 4 * 4;
    }
  }
  FreeMarkup(&parsed);
  return 0;
}
