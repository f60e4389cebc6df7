// The settings records: the setup header and the language blocks, their fix-ups and the
// string groups of the active language.
#pragma once
#include "package/package_state.h"

// The built-in page record of the closing page (page type 13) with its one control.
extern const uint8_t kClosingPageRecord[page::kSize + control::kSize];

// Checks the header's fixed part, texts, button bar and page records against the block and
// resolves the page table. False for a header that points outside itself.
bool FixUpSetupHeader(SetupHeader* header);

// Checks and resolves a language block's texts and string groups (every text of every group
// must end inside the block) and appends the closing page to its page order.
bool FixUpLanguageBlock(LanguageBlock* language);

// Text i of string group g of the active language; the empty text when there is none.
const char* GetString(int group, int index);

// Makes language index active; an index outside the loaded languages keeps (or makes) language 0
// active instead. The installation folder becomes the new language's folder (the old one keeps
// what the folder held). Returns the active block, or null when no language is loaded.
const LanguageBlock* ActivateLanguage(int index);
const LanguageBlock* ActiveLanguageBlock();
