// Messages and questions shown outside the pages, in the active language.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/ui.h"

// MessageBoxA with the installer's caption (string 7, 0), owned by the wizard when it exists.
int ShowMessage(const char* text, uint32_t type);

// Asks string (7, question); an empty question counts as Yes. On Yes, shows string
// (7, notice) as information when notice is not 0 and the text is not empty. True for Yes.
bool AskAndNotify(int question, int notice);

// String (7, index) with its %s replaced by the status subject (copied unchanged without one).
void FormatStatusText(char* destination, size_t capacity, int index);
