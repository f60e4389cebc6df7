// Path variables: #Name# tokens in package texts that stand for folders of the running system,
// the installation folder, the setup program's folder or the local date.
#pragma once
#include <stdint.h>

// The scratch area one expansion works in, and so the longest expanded text kept.
constexpr uint32_t kExpansionScratchSize = 65500;

// Expands every token of text into destination (at most capacity - 1 characters and a NUL).
// Returns the length of the whole expanded text, also when it did not fit or destination is
// null (measuring). destination and text may be the same buffer.
uint32_t ExpandVariables(char* destination, const char* text, uint32_t capacity);

// The expanded text in a new block (at most kExpansionScratchSize - 1 characters), to be
// released with FreeBlock; null when the memory cannot be had.
char* NewExpandedText(const char* text);

// Replaces the token held in token (room: at least 260 bytes) by its value. An unknown name
// gives the empty value; a value that cannot be found leaves the token as it is.
void ExpandVariable(char* token);

// The path of a shell folder (CSIDL); false when the system has none.
bool GetSpecialFolderPath(char* buffer, int csidl);
