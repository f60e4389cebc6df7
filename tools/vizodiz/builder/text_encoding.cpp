/*
 * Converts UTF-8 manifest text into a named code page through an iconv handle. The handle is
 * opened in the constructor, which throws on an unknown code page, and closed in the destructor.
 * Encode resets the handle, converts in 4096-byte chunks and flushes any shift state at the end.
 * It rejects a NUL in the input and any NUL produced in the output. CodePointAt builds the message
 * for a character the code page cannot hold.
 */
#include "builder/text_encoding.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>

#include "builder/builder.h"

namespace builder {

TextEncoder::TextEncoder(const std::string& codePage) : codePage_(codePage) {
  iconv_t h = iconv_open(codePage.c_str(), "UTF-8");
  if (h == reinterpret_cast<iconv_t>(-1))
    throw BuildError("unknown code page '" + codePage + "'");
  handle_ = h;
}

TextEncoder::~TextEncoder() { iconv_close(static_cast<iconv_t>(handle_)); }

// The code point that starts at `p` (the input is valid UTF-8: the JSON parser checked it).
static std::string CodePointAt(const std::string& s, size_t at) {
  // Counts continuation bytes from the lead byte, keeps its payload bits, then adds 6 bits from
  // each following byte. For "é" (C3 A9): extra = 1, cp = 0x03, then (0x03 << 6) | 0x29 = 0xE9,
  // which gives "U+00E9 'é'".
  unsigned char c = static_cast<unsigned char>(s[at]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  unsigned long cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  for (int i = 1; i <= extra && at + i < s.size(); ++i) cp = (cp << 6) | (s[at + i] & 0x3F);
  char buf[16];
  snprintf(buf, sizeof buf, "U+%04lX", cp);
  return std::string(buf) + (extra ? " '" + s.substr(at, extra + 1) + "'" : "");
}

std::string TextEncoder::Encode(const std::string& utf8, const std::string& where) const {
  size_t nul = utf8.find('\0');
  if (nul != std::string::npos) throw BuildError(where + ": a text cannot contain U+0000");
  iconv_t h = static_cast<iconv_t>(handle_);
  // Clears any shift state left over from an earlier call on the same handle.
  iconv(h, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char buf[4096];
  for (;;) {
    char* o = buf;
    size_t oLeft = sizeof buf;
    // Once the input is used up, including for an empty string, the call with null input only
    // flushes into the buffer.
    size_t rc = inLeft ? iconv(h, &in, &inLeft, &o, &oLeft) : iconv(h, nullptr, nullptr, &o, &oLeft);
    int err = errno;
    out.append(buf, o - buf);
    if (rc != static_cast<size_t>(-1)) {
      if (inLeft == 0) {
        // Flush any shift state, then stop.
        o = buf;
        oLeft = sizeof buf;
        iconv(h, nullptr, nullptr, &o, &oLeft);
        out.append(buf, o - buf);
        break;
      }
      continue;
    }
    // The output buffer filled up; its bytes are already appended, so the loop continues with an
    // empty buffer.
    if (err == E2BIG) continue;
    // inLeft tells how far conversion got, which gives the offset of the byte that failed.
    size_t at = utf8.size() - inLeft;
    if (err == EILSEQ)
      throw BuildError(where + ": " + CodePointAt(utf8, at) + " cannot be represented in code page " +
                       codePage_ + " (text \"" + utf8 + "\")");
    throw BuildError(where + ": the text is not valid UTF-8");
  }
  // A code page can map a character to a 0 byte, which would cut the text short wherever it is
  // read as NUL-terminated.
  if (out.find('\0') != std::string::npos)
    throw BuildError(where + ": the text has a NUL byte in code page " + codePage_);
  return out;
}

}  // namespace builder
