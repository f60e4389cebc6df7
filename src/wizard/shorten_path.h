// Shortening of a path for a one-line display, such as the file name on the progress page.
#pragma once
#include <stddef.h>

// Shortens a path in place when it is longer than maximum: it keeps the text up to the first
// backslash, then as many further leading folders as end before the maximum together with
// the file name, and the file name with its backslash; "..." stands for the folders between.
// With 30, "C:\Program Files\Product\Data\file.txt" becomes "C:\Program Files\...\file.txt".
// A path without a backslash, or whose first and last backslash are less than 4 characters
// apart, stays as it is. The result is never longer than the path was, but it may exceed
// maximum by up to 3 characters (the "..."), and by more when the file name alone is longer.
void ShortenPath(char* path, size_t maximum);
