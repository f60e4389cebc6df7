#include "startup/command_line.h"

#include <ctype.h>
#include <string.h>

#include "common/run_state.h"

static const char* SkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

static int Upper(char c) { return toupper(static_cast<unsigned char>(c)); }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* ReadToken(const char* p, char* destination, size_t capacity) {
  size_t n = 0;
  if (capacity > 0) destination[0] = 0;
  p = SkipBlanks(p);
  bool quoted = *p == '"';
  if (quoted) ++p;
  for (; *p && (quoted ? *p != '"' : *p != ' '); ++p) {
    if (n + 1 < capacity) destination[n++] = *p;
  }
  if (quoted && *p == '"') ++p;
  if (capacity > 0) destination[n] = 0;
  return p;
}

// The value of an option after its '=': quoted (to the closing quote, which is passed over),
// to the next blank, or with toEnd to the end of the text without its trailing blanks. A value
// that is empty or does not fit in capacity - 1 characters is refused whole (never cut to a
// different path): the destination stays empty and the option counts as bad.
static const char* ReadValue(const char* p, char* destination, size_t capacity, bool toEnd) {
  destination[0] = 0;
  const char* start = p;
  const char* end;
  bool quoted = *p == '"';
  if (quoted) {
    start = ++p;
    while (*p && *p != '"') ++p;
    end = p;
    if (*p == '"') ++p;
  } else if (toEnd) {
    while (*p) ++p;
    end = p;
    while (end > start && end[-1] == ' ') --end;
  } else {
    while (*p && *p != ' ') ++p;
    end = p;
  }
  size_t n = static_cast<size_t>(end - start);
  if (n == 0 || n >= capacity) {
    g_options.badOption = true;
    return p;
  }
  memcpy(destination, start, n);
  destination[n] = 0;
  return p;
}

// The language number of /L=: one or two digits naming a language from 1, up to the end of
// the token. Anything else counts as a bad option.
static const char* ReadLanguageNumber(const char* p) {
  uint32_t value = 0;
  int digits = 0;
  for (; IsDigit(*p); ++p, ++digits)
    if (digits < 3) value = 10 * value + static_cast<uint32_t>(*p - '0');
  bool endOfToken = *p == 0 || *p == ' ' || *p == '/' || *p == '-';
  if (digits == 0 || digits > 2 || value == 0 || !endOfToken)
    g_options.badOption = true;
  else
    g_options.language = value;
  return p;
}

void ParseCommandLine(const char* text) {
  if (!text) return;
  const char* p = SkipBlanks(text);
  // A lone '-' or '/' at the very end names no option: the parser stops there instead of
  // stepping over the terminating NUL.
  while ((*p == '-' || *p == '/') && p[1] != 0) {
    int letter = Upper(p[1]);
    p += 2;
    switch (letter) {
      case 'A': g_options.onlyIfNotInstalled = true; break;
      case 'F': g_options.registerPresentFiles = true; break;
      case 'H': g_options.noRelaunch = true; break;
      case 'N': g_run.runAtEnd = false; break;
      case 'B':
        g_options.resumeNumber = 0;
        if (IsDigit(*p)) {
          g_options.resumeNumber = static_cast<uint32_t>(*p - '0');
          ++p;
          if (IsDigit(*p)) g_options.resumeNumber = 10 * g_options.resumeNumber + static_cast<uint32_t>(*p - '0');
        }
        break;
      case 'D':
        if (*p == '=') {
          // The folder runs to the end of the line unless it is quoted.
          p = ReadValue(p + 1, g_text.givenFolder, sizeof g_text.givenFolder, true);
        } else if (Upper(p[0]) == 'E' && Upper(p[1]) == 'L') {
          g_options.temporaryCopy = true;
        }
        break;
      case 'L':
        if (Upper(p[0]) == 'O' && Upper(p[1]) == 'G' && p[2] == '=')
          p = ReadValue(p + 3, g_text.logPath, sizeof g_text.logPath, false);
        else if (*p == '=')
          p = ReadLanguageNumber(p + 1);
        break;
      case 'Q': g_options.quiet = true; break;
      case 'R':
        if (*p == 0 || *p == ' ') g_options.acceptDataErrors = true;
        break;
      case 'S':
        p = ReadToken(p, g_text.setupProgramPath, sizeof g_text.setupProgramPath);
        break;
      default: break;
    }
    while (*p && *p != ' ' && *p != '-' && *p != '/') ++p;
    p = SkipBlanks(p);
  }
}
