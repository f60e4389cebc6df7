/*
 * Unscrambles a language's list block in place the first time it is read, marking this in a
 * per-language bit set, then walks it through a ListReader cursor. BeginList resets and primes the
 * reader. NextListEntry must come before each entry's fields, which are then read in order with
 * the Read functions. The first field that does not fit sets broken, after which every read and
 * NextListEntry fails.
 */
#include "system/list_reader.h"

#include "common/bytes.h"
#include "common/run_state.h"

namespace {

// Indexed by the PackageList value, so its order must follow the enum.
constexpr uint8_t kScrambleConstant[] = {scramble::kIniList, scramble::kRegistryList, scramble::kFileEditList};
constexpr uint32_t kCountSize = 2;

Block* ListBlock(PackageList which, int32_t language) {
  switch (which) {
    case kIniList: return &g_package.iniLists[language];
    case kRegistryList: return &g_package.registryLists[language];
    default: return &g_package.fileEditLists[language];
  }
}

bool Fail(ListReader* r) {
  r->broken = true;
  return false;
}

}  // namespace

bool BeginList(PackageList which, ListReader* r) {
  *r = ListReader{};
  int32_t language = g_run.activeLanguage;
  if (language < 0 || language >= kMaxLanguages) return false;
  Block* block = ListBlock(which, language);
  if (!block->data || block->size == 0) return false;
  uint8_t bit = static_cast<uint8_t>(1u << which);
  if (!(g_package.unscrambledLists[language] & bit)) {
    uint8_t constant = kScrambleConstant[which];
    // The XOR with (i + constant) keeps only the low byte, so byte 300 is XORed with (300 +
    // constant) mod 256. A second pass would scramble the bytes again, which the bit prevents.
    for (uint32_t i = 0; i < block->size; ++i) block->data[i] ^= static_cast<uint8_t>(i + constant);
    g_package.unscrambledLists[language] |= bit;
  }
  // Checked after unscrambling: a one-byte block is unscrambled and marked, yet holds no count.
  if (block->size < kCountSize) return false;
  r->data = block->data;
  r->size = block->size;
  r->at = kCountSize;
  r->remaining = ReadU16(block->data) + 1u;  // NextListEntry takes one before the first entry
  return r->remaining > 1;
}

bool NextListEntry(ListReader* r) {
  if (r->broken || r->remaining == 0) return false;
  --r->remaining;
  if (r->remaining == 0) return false;
  // An entry that would start at the end of the payload is one the count promised but the
  // list does not hold.
  if (r->at >= r->size) return Fail(r);
  return true;
}

bool ReadListU8(ListReader* r, uint8_t* value) {
  *value = 0;
  if (r->broken || !RangeWithin(r->size, r->at, 1)) return Fail(r);
  *value = r->data[r->at++];
  return true;
}

bool ReadListU32(ListReader* r, uint32_t* value) {
  *value = 0;
  if (r->broken || !RangeWithin(r->size, r->at, 4)) return Fail(r);
  *value = ReadU32(r->data + r->at);
  r->at += 4;
  return true;
}

bool ReadListText(ListReader* r, const char** text) {
  *text = nullptr;
  if (r->broken || !TextWithin(r->data, r->size, r->at)) return Fail(r);
  *text = reinterpret_cast<const char*>(r->data + r->at);
  r->at += static_cast<uint32_t>(strlen(*text)) + 1;
  return true;
}

bool ReadListBytes(ListReader* r, uint32_t length, const uint8_t** bytes) {
  *bytes = nullptr;
  if (r->broken || !RangeWithin(r->size, r->at, length)) return Fail(r);
  *bytes = r->data + r->at;
  r->at += length;
  return true;
}
