#include "install/version_rules.h"

#include <string.h>

#include "common/file_helpers.h"
#include "common/format.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/install_state.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/version.h"
#include "system/deferred_operations.h"

namespace {

constexpr int kAskOverwriteNewer = 29;
constexpr int kAskOverwriteLanguage = 30;
constexpr uint32_t kMbDefaultSecond = 0x100;  // MB_DEFBUTTON2: No is the default answer
constexpr uint32_t kCompareBlock = 8192;

// Asks string (7, index) about the destination; true when the answer is Yes.
bool AgreesToOverwrite(int index) {
  char* text = static_cast<char*>(AllocRetry(2048));
  if (!text) return true;  // without the message the file is overwritten
  FormatWithText(text, 2048, GetString(7, index), g_text.sharedPath);
  bool yes = ShowMessage(text, plat::kMbYesNo | plat::kMbIconQuestion | kMbDefaultSecond) == plat::kIdYes;
  FreeBlock(text);
  return yes;
}

// Whether the open files hold the same bytes, compared block by block; size bytes each.
bool SameContent(plat::FileHandle a, plat::FileHandle b, uint32_t size) {
  uint8_t* blocks = static_cast<uint8_t*>(AllocRetry(2 * kCompareBlock));
  if (!blocks) return false;
  bool same = true;
  for (uint32_t done = 0; same && done < size;) {
    uint32_t n = size - done < kCompareBlock ? size - done : kCompareBlock;
    same = ReadExact(a, blocks, n) == 0 && ReadExact(b, blocks + kCompareBlock, n) == 0 &&
           memcmp(blocks, blocks + kCompareBlock, n) == 0;
    done += n;
  }
  FreeBlock(blocks);
  return same;
}

// The file cannot be removed because something holds it: Windows says access denied for a
// running program or loaded library, and a sharing violation for a file another program has open.
bool HeldByOthers(uint32_t error) {
  return error == plat::kErrorAccessDenied || error == plat::kErrorSharingViolation;
}

// Nothing can take a folder's place: neither now nor at the next restart, where the rename
// would fail and leave the file missing.
bool IsFolder(const char* path) {
  uint32_t attributes = plat::FileAttributes(path);
  return attributes != plat::kInvalidAttributes && (attributes & plat::kAttributeDirectory);
}

}  // namespace

bool KeepExistingByVersion(const FileEntry& entry) {
  if (!entry.hasVersion) return false;
  const char* path = g_text.sharedPath;
  if (entry.flags & entry_flag::kCompareVersion) {
    uint32_t ms = 0, ls = 0;
    if (plat::FileVersion(path, &ms, &ls) &&
        (ms > entry.versionMs || (ms == entry.versionMs && ls > entry.versionLs))) {
      if (!GetString(7, kAskOverwriteNewer)[0]) return true;  // never overwritten without asking
      if (!AgreesToOverwrite(kAskOverwriteNewer)) return true;
    }
  }
  if (entry.flags & entry_flag::kCompareLanguage) {
    uint16_t language = 0;
    if (plat::FileLanguage(path, &language) && language != entry.languageId && !AgreesToOverwrite(kAskOverwriteLanguage))
      return true;
  }
  return false;
}

void ReplaceLockedFile(FileEntry& entry, const char* temporaryName) {
  const char* destination = g_text.sharedPath;
  if (IsFolder(destination)) {
    SetEntryResult(entry, kResultDenied);
    return;
  }
  plat::FileHandle old = OpenExisting(destination, kOpenRead);
  if (old != plat::InvalidFile()) {
    bool same = false;
    if (FileSizeOf(old) == entry.size) {
      plat::FileHandle fresh = OpenExisting(temporaryName, kOpenRead);
      if (fresh != plat::InvalidFile()) {
        same = SameContent(old, fresh, entry.size);
        CloseFile(fresh);
      }
    }
    CloseFile(old);
    if (same) {
      plat::DeletePath(temporaryName);
      SetEntryResult(entry, kResultReplaced);
      return;
    }
  }
  if (ScheduleDeleteAtRestart(destination, temporaryName)) {
    g_run.restartState = kRestartNeeded;
    SetEntryResult(entry, kResultAtRestart);
  } else {
    SetEntryResult(entry, kResultDenied);
  }
}

void ReplaceFile(FileEntry& entry, const char* temporaryName) {
  const char* destination = g_text.sharedPath;
  // Where nothing is there yet, the rename alone puts the file in place. It fails on any name
  // that is there (a folder's too), which the steps below deal with.
  if (plat::MovePath(temporaryName, destination)) {
    SetEntryResult(entry, kResultCreated);
    return;
  }
  SetEntryResult(entry, kResultDenied);
  if (IsFolder(destination)) return;
  if (plat::WriteAccessTest(destination) == plat::kErrorAccessDenied) {
    uint32_t attributes = plat::FileAttributes(destination);
    plat::SetAttributes(destination, attributes & ~plat::kAttributeReadOnly);
    if (!plat::DeletePath(destination)) {
      ReplaceLockedFile(entry, temporaryName);
      // A file that keeps its place keeps its attributes too.
      if (EntryResult(entry) == kResultDenied) plat::SetAttributes(destination, attributes);
      return;
    }
    if (!plat::MovePath(temporaryName, destination)) return;  // the old file is gone: 27
    plat::SetAttributes(destination, plat::FileAttributes(destination) | plat::kAttributeReadOnly);
    SetEntryResult(entry, kResultReplaced);
    return;
  }
  bool replaced = false;
  if (plat::DeletePath(destination)) {
    replaced = true;
  } else if (HeldByOthers(plat::LastError())) {
    ReplaceLockedFile(entry, temporaryName);
    return;
  }
  // A rename that fails leaves the result 27: a file must never count as placed when it is not.
  if (plat::MovePath(temporaryName, destination)) SetEntryResult(entry, replaced ? kResultReplaced : kResultCreated);
}
