// The settings records: the setup header and the language blocks, their fix-ups and the
// string groups of the active language.
#pragma once
#include "package/package_state.h"

// The built-in page record of the closing page (page type 13) with its one control.
extern const uint8_t kClosingPageRecord[56 + 32];

// Checks the header's fixed part, texts, button bar and page records against the block and
// resolves the page table. False for a header that points outside itself.
bool FixUpSetupHeader(SetupHeader* header);

// Checks and resolves a language block's texts and string groups (every text of every group
// must end inside the block) and appends the closing page to its page order. The folder
// computation runs between the texts and the string groups, as the callback.
bool FixUpLanguageBlock(LanguageBlock* language, void (*computeFolder)(const LanguageBlock*));

// Text i of string group g of the active language; the empty text when there is none.
const char* GetString(int group, int index);

// The entry after this one in a list whose entries begin with their own u32 size.
const uint8_t* NextEntry(const uint8_t* entry);
