// Path text helpers over NUL-terminated ANSI buffers.
#pragma once
#include <stddef.h>

// Appends one backslash unless the path is empty or already ends in one (capacity permitting).
void AppendBackslash(char* path, size_t capacity);
// Removes one trailing backslash when the path is longer than 3 characters, so "C:\" keeps its own.
void StripBackslash(char* path);
// Copies at most capacity - 1 bytes and always terminates (when capacity > 0).
void CopyText(char* destination, const char* source, size_t capacity);
// Compares two texts without regard to the case of the letters A to Z.
bool SameTextIgnoringCase(const char* a, const char* b);
// True when text begins with prefix, compared as SameTextIgnoringCase compares.
bool StartsWithTextIgnoringCase(const char* text, const char* prefix);
// The folder of path, up to its last backslash, into folder; a drive root keeps its backslash
// ("C:\"). False when the path has no backslash or the folder does not fit.
bool FolderOfPath(const char* path, char* folder, size_t capacity);
