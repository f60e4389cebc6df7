/*
 * Holds the state of the one installation in g_install, with a table of temporary names matched to
 * entries by the address of their list bytes. The table is allocated by the first KeepFile and
 * freed only by ResetInstallState, which then zeroes every field.
 */
#include "install/install_state.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"

InstallState g_install;

uint16_t EntryResult(const FileEntry& entry) { return ReadU16(entry.raw + entry::kKind); }

void SetEntryResult(FileEntry& entry, uint16_t result) {
  WriteU16(entry.raw + entry::kKind, result);
}

void ResetInstallState() {
  if (g_install.kept) FreeBlock(g_install.kept);
  memset(&g_install, 0, sizeof g_install);
}

static KeptFile* FindKept(const uint8_t* entry) {
  for (uint32_t i = 0; i < g_install.keptCount; ++i)
    if (g_install.kept[i].entry == entry) return &g_install.kept[i];
  return nullptr;
}

const char* KeptFileOf(const uint8_t* entry) {
  KeptFile* kept = FindKept(entry);
  return kept ? kept->name : nullptr;
}

bool KeepFile(const uint8_t* entry, const char* name) {
  KeptFile* kept = FindKept(entry);
  if (!kept) {
    if (!g_install.kept) {
      g_install.kept = static_cast<KeptFile*>(AllocRetry(sizeof(KeptFile) * kMaxKeptFiles));
      if (!g_install.kept) return false;
    }
    // A full table refuses only new entries; an entry already kept can still change its name.
    if (g_install.keptCount == kMaxKeptFiles) return false;
    kept = &g_install.kept[g_install.keptCount++];
    kept->entry = entry;
  }
  CopyText(kept->name, name, sizeof kept->name);
  return true;
}

void ForgetKeptFile(const uint8_t* entry) {
  KeptFile* kept = FindKept(entry);
  if (!kept) return;
  *kept = g_install.kept[--g_install.keptCount];
}
