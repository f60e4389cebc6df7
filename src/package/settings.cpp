#include "package/settings.h"

#include "common/bytes.h"
#include "common/paths.h"
#include "common/run_state.h"

// Closing page: white page, black text, no side panel, no banner, one rich-text control
// (id 100, child | visible | read-only | auto-vscroll | multiline) filling the page from (8, 8).
const uint8_t kClosingPageRecord[page::kSize + control::kSize] = {
    0, 0, 0, 0,              // page flags
    0xFF, 0xFF, 0xFF, 0x00,  // page background: white
    0x00, 0x00, 0x00, 0x00,  // page text: black
    0xFF, 0xFF, 0xFF, 0x00,  // edit background: white
    0, 0, 0, 0,              // side panel width
    0, 0, 0, 0,              // side panel colour
    0, 0, 0, 0,              // side panel picture
    0, 0, 0, 0,              // banner height
    0, 0, 0, 0,              // banner colour
    0, 0, 0, 0,              // banner text colour
    0, 0, 0, 0,              // banner picture
    1, 0,                    // page control count
    0, 0,                    // banner control count
    56, 0, 0, 0,             // page controls offset
    0, 0, 0, 0,              // banner controls offset
    15, 0, 100, 0,           // control type 15 (rich text), id 100
    0x44, 0x08, 0x00, 0x50,  // style 0x50000844
    0, 0, 0, 0,              // extended style
    0, 0, 0, 0,              // control flags
    8, 0, 0, 0,              // left
    8, 0, 0, 0,              // top
    0xFF, 0xFF, 0, 0,        // right: fill
    0xFF, 0xFF, 0, 0,        // bottom: fill
};

namespace {

bool OptionalText(const Block& b, uint32_t fieldOffset) {
  uint32_t offset = ReadU32(b.data + fieldOffset);
  return offset == 0 || TextWithin(b.data, b.size, offset);
}

const char* ResolveText(const Block& b, uint32_t fieldOffset) {
  uint32_t offset = ReadU32(b.data + fieldOffset);
  return offset ? reinterpret_cast<const char*>(b.data + offset) : nullptr;
}

// A list of count control records at offset from base, inside the block.
bool ControlsWithin(const Block& b, uint32_t base, uint32_t offset, uint32_t count) {
  if (count == 0) return true;
  uint64_t start = static_cast<uint64_t>(base) + offset;
  uint64_t end = start + static_cast<uint64_t>(count) * control::kSize;
  return end <= b.size;
}

}  // namespace

bool FixUpSetupHeader(SetupHeader* h) {
  const Block& b = h->block;
  if (!b.data || b.size < header::kFixedSize) return false;
  static const uint32_t kTexts[] = {header::kInstalledKey, header::kRequiredPath, header::kDownloadPrefix};
  for (uint32_t field : kTexts)
    if (!OptionalText(b, field)) return false;
  int32_t buttons = static_cast<int32_t>(ReadU32(b.data + header::kButtonBarControlCount));
  if (buttons < 0 || !ControlsWithin(b, 0, ReadU32(b.data + header::kButtonBarControls), static_cast<uint32_t>(buttons)))
    return false;
  for (int t = 0; t < kPageTypeCount - 1; ++t) {
    uint32_t offset = ReadU32(b.data + header::kPageTable + 4 * t);
    h->pageRecords[t] = nullptr;
    if (offset == 0) continue;
    if (!RangeWithin(b.size, offset, page::kSize)) return false;
    const uint8_t* record = b.data + offset;
    if (!ControlsWithin(b, offset, ReadU32(record + page::kPageControls), ReadU16(record + page::kPageControlCount)) ||
        !ControlsWithin(b, offset, ReadU32(record + page::kBannerControls), ReadU16(record + page::kBannerControlCount)))
      return false;
    h->pageRecords[t] = record;
  }
  h->pageRecords[kPageClosing] = kClosingPageRecord;
  return true;
}

// A string group: u16 count, then count NUL-terminated texts, all inside the block.
static bool GroupWithin(const Block& b, uint32_t offset) {
  if (!RangeWithin(b.size, offset, string_group::kTexts)) return false;
  uint32_t count = ReadU16(b.data + offset + string_group::kCount);
  uint32_t at = offset + string_group::kTexts;
  for (uint32_t i = 0; i < count; ++i) {
    const void* end = at < b.size ? memchr(b.data + at, 0, b.size - at) : nullptr;
    if (!end) return false;
    at = static_cast<uint32_t>(static_cast<const uint8_t*>(end) - b.data) + 1;
  }
  return true;
}

bool FixUpLanguageBlock(LanguageBlock* l) {
  const Block& b = l->block;
  if (!b.data || b.size < language::kFixedSize) return false;
  for (uint32_t field : language::kTextFields)
    if (!OptionalText(b, field)) return false;
  for (int g = 0; g < kStringGroupCount; ++g) {
    uint32_t offset = ReadU32(b.data + language::kStringGroups + 4 * g);
    if (offset && !GroupWithin(b, offset)) return false;
  }
  // The page order must end within its first 14 bytes, so the closing page fits after it.
  const uint8_t* order = b.data + language::kPageOrder;
  const void* end = memchr(order, kPageOrderEnd, 14);
  if (!end) return false;

  l->flags = ReadU32(b.data + language::kFlags);
  l->flags2 = ReadU32(b.data + language::kFlags2);
  l->productName = ResolveText(b, language::kProductName);
  l->languageName = ResolveText(b, language::kLanguageName);
  l->defaultFolder = ResolveText(b, language::kDefaultFolder);
  l->folderRootKey = static_cast<int32_t>(ReadU32(b.data + language::kFolderRootKey));
  l->folderKey = ResolveText(b, language::kFolderKey);
  l->folderValue = ResolveText(b, language::kFolderValue);
  l->folderIniFile = ResolveText(b, language::kFolderIniFile);
  l->folderIniSection = ResolveText(b, language::kFolderIniSection);
  l->folderIniKey = ResolveText(b, language::kFolderIniKey);
  for (int g = 0; g < kStringGroupCount; ++g) {
    uint32_t offset = ReadU32(b.data + language::kStringGroups + 4 * g);
    l->stringGroups[g] = offset ? b.data + offset : nullptr;
    l->stringGroupSizes[g] = offset ? b.size - offset : 0;
  }
  size_t n = static_cast<size_t>(static_cast<const uint8_t*>(end) - order);
  memset(l->pageOrder, kPageOrderEnd, sizeof l->pageOrder);
  memcpy(l->pageOrder, order, n);
  l->pageOrder[n] = kPageClosing;
  return true;
}

const char* GetString(int group, int index) {
  const LanguageBlock* l = ActiveLanguageBlock();
  if (!l || group < 0 || group >= kStringGroupCount || index < 0 || !l->stringGroups[group]) return "";
  const uint8_t* g = l->stringGroups[group];
  if (index >= ReadU16(g + string_group::kCount)) return "";
  const char* text = reinterpret_cast<const char*>(g + string_group::kTexts);
  for (int i = 0; i < index; ++i) text += strlen(text) + 1;  // every text was checked to end in the block
  return text;
}

const LanguageBlock* ActiveLanguageBlock() {
  int a = g_run.activeLanguage;
  if (a < 0 || a >= g_package.languageCount) return nullptr;
  return &g_package.languages[a];
}

const LanguageBlock* ActivateLanguage(int index) {
  if (g_package.languageCount <= 0) return nullptr;
  if (index < 0 || index >= g_package.languageCount) index = 0;
  int previous = g_run.activeLanguage;
  if (previous >= 0 && previous < g_package.languageCount && g_package.languageFolders[previous])
    CopyText(g_package.languageFolders[previous], g_text.installFolder, plat::kMaxPath);
  g_run.activeLanguage = index;
  if (g_package.languageFolders[index]) CopyText(g_text.installFolder, g_package.languageFolders[index], plat::kMaxPath);
  return &g_package.languages[index];
}
