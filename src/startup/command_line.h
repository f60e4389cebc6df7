// The installer's command-line options: /A /B<n> /DEL /F /H /N /R /S<path>, and for
// unattended installations /Q /L=<n> /LOG=<file> /D=<path>.
#pragma once
#include <stddef.h>

// Sets the options of g_options, the run-at-end choice and, for /S, /LOG= and /D=, their paths.
// Parsing stops at the first token that is not an option; /D= with an unquoted path takes the
// rest of the line. A value that is missing, not a number (/L=) or too long for its buffer sets
// g_options.badOption instead. A null or empty text changes nothing.
void ParseCommandLine(const char* text);

// Copies one token (quoted or not) into destination, at most capacity - 1 characters, and
// returns the position after it.
const char* ReadToken(const char* position, char* destination, size_t capacity);
