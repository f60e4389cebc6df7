#include "startup/command_line.h"

#include <ctype.h>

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
        if (Upper(p[0]) == 'E' && Upper(p[1]) == 'L') g_options.temporaryCopy = true;
        break;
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
