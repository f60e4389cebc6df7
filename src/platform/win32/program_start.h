#pragma once
// What program_start.cpp computes without Windows, for the tests.

// The command line after the program's name and the blanks that follow it, as WinMain receives
// it. Blanks inside double quotes belong to the name ("C:\Program Files\Setup.exe" /Q, or
// quotes around part of it).
inline char* ArgumentsAfterProgramName(char* commandLine) {
  char* p = commandLine;
  bool quoted = false;
  for (; static_cast<unsigned char>(*p) > ' ' || (*p && quoted); ++p) {
    if (*p == '"') quoted = !quoted;
  }
  while (*p && static_cast<unsigned char>(*p) <= ' ') ++p;
  return p;
}
