// Questions and notices in the active language's messages (string group 7), shown through
// the user port.
#pragma once
#include <stddef.h>

// Asks string (7, question); an empty question counts as Yes. On Yes, shows string
// (7, notice) as information when notice is not 0 and the text is not empty. True for Yes.
bool AskAndNotify(int question, int notice);

// String (7, index) with its %s replaced by the status subject (copied unchanged without one).
void FormatStatusText(char* destination, size_t capacity, int index);
