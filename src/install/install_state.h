// The state of one installation: where the loop is in the file list, the results it recorded in
// the entries, the temporary files it keeps for later, and the uninstaller it installed.
#pragma once
#include <stdint.h>

#include "package/file_list.h"
#include "platform/types.h"

// Entry results, written into an entry's kind word (entry::kKind) once the loop has read its
// kind bits (entry::kPatchEntry, entry::kUninstallerEntry).
constexpr uint16_t kResultNone = 0;         // not processed, skipped, or the uninstaller entry
constexpr uint16_t kResultReplaced = 23;    // an existing file was replaced
constexpr uint16_t kResultCreated = 25;     // the file was newly created
constexpr uint16_t kResultDenied = 27;      // the existing file cannot be replaced
constexpr uint16_t kResultAtRestart = 500;  // replaced when Windows starts next
constexpr uint16_t kResultKept = 501;       // not written: the destination already holds it
constexpr uint16_t kResultDeferred = 502;   // written under a temporary name, placed later

uint16_t EntryResult(const FileEntry& entry);
void SetEntryResult(FileEntry& entry, uint16_t result);

// A temporary file the loop keeps for an entry (result 502, or 500 until the restart).
struct KeptFile {
  const uint8_t* entry;  // the entry in its list
  char name[plat::kMaxPath];
};

constexpr uint32_t kMaxKeptFiles = 4096;

struct InstallState {
  FileListWalk walk;       // the list position of the loop
  uint32_t entryIndex;     // entries taken so far
  uint32_t entryCount;     // entries of the list
  bool downloadPhase;      // downloads are under way (their steps come first)
  const uint8_t* screenSaverEntry;  // the last entry marked as a screen saver, null when none
  // Temporary files kept with their entries; count entries of kept are in use.
  KeptFile* kept;
  uint32_t keptCount;
  bool installing;  // raised while the installation runs
  bool noCancel;    // cancelling is no longer allowed
};

extern InstallState g_install;
// Frees the kept-file table (the files themselves stay) and starts over.
void ResetInstallState();

// The temporary name kept for an entry, null when it keeps none.
const char* KeptFileOf(const uint8_t* entry);
// Keeps a temporary name for an entry (replacing one it had): false when the table is full.
bool KeepFile(const uint8_t* entry, const char* name);
// Forgets the entry's temporary name (the file itself is left alone).
void ForgetKeptFile(const uint8_t* entry);
