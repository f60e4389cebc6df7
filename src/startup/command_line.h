// The installer's command-line options: /A /B<n> /DEL /F /H /N /R /S<path>.
#pragma once
#include <stddef.h>

// Sets the options of g_options, the run-at-end choice and, for /S, the setup program path.
// Parsing stops at the first token that is not an option. A null or empty text changes nothing.
void ParseCommandLine(const char* text);

// Copies one token (quoted or not) into destination, at most capacity - 1 characters, and
// returns the position after it.
const char* ReadToken(const char* position, char* destination, size_t capacity);
