#include "uninstall/removal.h"

#include <stdint.h>
#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/format.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/path_variables.h"
#include "package/file_list.h"
#include "package/format.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "system/deferred_operations.h"
#include "system/fonts_com.h"
#include "system/shared_count.h"
#include "system/system_lists.h"

namespace {

constexpr uint32_t kPathRoom = plat::kMaxPath;
constexpr uint32_t kMessageRoom = 1024;
const char kQuickLaunchPath[] = "\\Microsoft\\Internet Explorer\\Quick Launch";

// Text indexes of the texts record.
constexpr uint32_t kTextFirstButton = 3;  // Yes, Yes to all, No, No to all
constexpr uint32_t kTextWriteProtected = 9;
constexpr uint32_t kTextSharedUnused = 10;
constexpr uint32_t kTextRemovingFiles = 11;
constexpr uint32_t kTextRemovingShortcuts = 12;
constexpr uint32_t kTextRemovingFolders = 13;
constexpr uint32_t kTextRemovingKeys = 14;
constexpr uint32_t kTextInUse = 15;

// Where each step starts on the progress bar: the files take most of it, one by one.
constexpr uint32_t kFilesEndPercent = 70;
constexpr uint32_t kShortcutsPercent = 75;
constexpr uint32_t kKeysPercent = 85;
constexpr uint32_t kFoldersPercent = 95;

// What the user answered "to all" for write-protected files.
enum ProtectedAnswer { kAskEachTime, kRemoveAll, kKeepAll };

// The buttons' labels when the log has none.
const char* const kDefaultButtons[4] = {"&Yes", "Yes to &all", "&No", "No to a&ll"};
constexpr uint32_t kButtonRoom = 64;

constexpr uint32_t kMaxDeferred = 16;

struct Removal {
  const UninstallLog* log;
  bool silent;
  char ownPath[kPathRoom];
  char ownFolder[kPathRoom];  // without its trailing backslash
  ProtectedAnswer protectedAnswer;
  RemovalOutcome* outcome;
  // The files left to the next restart, so that a folder holding one of them alone can go then.
  char deferred[kMaxDeferred][kPathRoom];
  uint32_t deferredCount;
};

bool Exists(const char* path) { return plat::FileAttributes(path) != plat::kInvalidAttributes; }

bool IsFolder(const char* path) {
  uint32_t attributes = plat::FileAttributes(path);
  return attributes != plat::kInvalidAttributes && (attributes & plat::kAttributeDirectory);
}

// Text index of the log as a NUL-terminated text, cut to room - 1 bytes; false when the log has
// no such text or it is empty.
bool CopyLogText(const UninstallLog& log, uint32_t index, char* out, uint32_t room) {
  LogText text;
  if (!GetLogText(log, index, &text) || text.length == 0) return false;
  uint32_t n = text.length < room - 1 ? text.length : room - 1;
  memcpy(out, text.bytes, n);
  out[n] = 0;
  return true;
}

// A step of the removal starts: its text (11 to 14) and where the progress bar stands.
void ShowStep(const Removal& r, uint32_t textIndex, uint32_t percent) {
  char text[kMessageRoom];
  if (CopyLogText(*r.log, textIndex, text, sizeof text)) SetProgressFile(text);
  SetProgress(percent);
  PumpMessages(false);
}

int Ask(const Removal& r, uint32_t index, const char* subject, uint32_t type) {
  return AskLogText(*r.log, index, subject, type | plat::kMbIconQuestion);
}

// The next name on the way from folder (an ancestor of child, without trailing backslash) down
// to child; false when child does not lie below folder.
bool NextNameBelow(const char* folder, const char* child, char* name) {
  size_t n = strlen(folder);
  if (n == 0 || strlen(child) <= n + 1 || !StartsWithTextIgnoringCase(child, folder)) return false;
  // A drive root keeps its backslash ("C:\"); any other folder is followed by one in child.
  const char* rest = child + n;
  if (folder[n - 1] != '\\') {
    if (*rest != '\\') return false;
    ++rest;
  }
  size_t length = 0;
  while (rest[length] && rest[length] != '\\') ++length;
  if (length == 0 || length >= kPathRoom) return false;
  memcpy(name, rest, length);
  name[length] = 0;
  return true;
}

// True when folder holds nothing but the uninstaller's own file, directly or through the
// folders on the way down to it: it goes when the uninstaller has gone.
bool HoldsOnlyUninstaller(const Removal& r, const char* folder) {
  char name[kPathRoom];
  if (SameTextIgnoringCase(folder, r.ownFolder)) {
    const char* own = strrchr(r.ownPath, '\\');
    const char* names[] = {own ? own + 1 : ""};
    return own && plat::FolderHoldsOnly(folder, names, 1);
  }
  const char* names[] = {name};
  if (!NextNameBelow(folder, r.ownFolder, name) || !plat::FolderHoldsOnly(folder, names, 1)) return false;
  char below[kPathRoom];
  CopyText(below, folder, sizeof below);
  AppendBackslash(below, sizeof below);
  size_t n = strlen(below);
  if (n + strlen(name) >= sizeof below) return false;
  CopyText(below + n, name, sizeof below - n);
  return HoldsOnlyUninstaller(r, below);
}

// Removes folder when it is empty; one that stays counts as left over unless only the
// uninstaller keeps it.
// True when folder holds nothing but files left to the next restart (and the uninstaller, in its
// own folder): the folder is then left to the next restart too, when Windows deletes it once it
// is empty.
bool HoldsOnlyDeferredFiles(Removal& r, const char* folder) {
  const char* names[kMaxDeferred + 1];
  uint32_t count = 0;
  for (uint32_t i = 0; i < r.deferredCount; ++i) {
    char parent[kPathRoom];
    if (!FolderOfPath(r.deferred[i], parent, sizeof parent)) continue;
    StripBackslash(parent);
    if (SameTextIgnoringCase(parent, folder)) names[count++] = strrchr(r.deferred[i], '\\') + 1;
  }
  if (count == 0) return false;
  const char* own = strrchr(r.ownPath, '\\');
  if (own && SameTextIgnoringCase(folder, r.ownFolder)) names[count++] = own + 1;
  return plat::FolderHoldsOnly(folder, names, count) && ScheduleDeleteAtRestart(nullptr, folder);
}

void RemoveEmptyFolder(Removal& r, const char* folder) {
  if (!IsFolder(folder)) return;
  if (plat::RemoveFolder(folder)) return;
  if (HoldsOnlyUninstaller(r, folder)) return;
  if (HoldsOnlyDeferredFiles(r, folder)) return;
  r.outcome->leftOver = true;
}

// Deletes the file at path; when that fails, asks to retry (not when silent) and then leaves it to
// the next restart.
void DeleteFileOrDefer(Removal& r, const char* path) {
  while (!plat::DeletePath(path)) {
    if (!Exists(path)) return;
    if (!r.silent && Ask(r, kTextInUse, path, plat::kMbRetryCancel) == plat::kIdRetry) continue;
    if (ScheduleDeleteAtRestart(nullptr, path)) {
      r.outcome->atRestart = true;
      if (r.deferredCount < kMaxDeferred) CopyText(r.deferred[r.deferredCount++], path, kPathRoom);
    } else
      r.outcome->leftOver = true;
    return;
  }
}

// The question about a write-protected file, with the log's four button texts: an EachOrAllAnswer.
int AskAboutWriteProtected(const Removal& r, const char* path) {
  char labels[4][kButtonRoom];
  const char* pointers[4];
  for (uint32_t b = 0; b < 4; ++b) {
    if (!CopyLogText(*r.log, kTextFirstButton + b, labels[b], kButtonRoom)) CopyText(labels[b], kDefaultButtons[b], kButtonRoom);
    pointers[b] = labels[b];
  }
  char format[kMessageRoom];
  if (!CopyLogText(*r.log, kTextWriteProtected, format, sizeof format)) CopyText(format, "%s", sizeof format);
  char message[kMessageRoom];
  FormatWithText(message, sizeof message, format, path);
  return AskEachOrAll(message, pointers);
}

// One file record whose path is a file (folder entries, with an empty name, and records that name
// a folder are handled by RemoveFolderEntries).
void RemoveFile(Removal& r, const char* path, uint8_t flags) {
  if (flags & uninstall_log::kFileShared) {
    // The file stays while another product counts it: it is no longer this product's.
    if (DecrementSharedCount(path) > 0) return;
    if (Exists(path) && !r.silent && Ask(r, kTextSharedUnused, path, plat::kMbYesNo) != plat::kIdYes) {
      r.outcome->leftOver = true;
      return;
    }
  }
  uint32_t attributes = plat::FileAttributes(path);
  if (attributes == plat::kInvalidAttributes) return;  // already gone
  if (attributes & plat::kAttributeReadOnly) {
    bool remove = r.silent || r.protectedAnswer == kRemoveAll;
    if (!r.silent && r.protectedAnswer == kAskEachTime) {
      int answer = AskAboutWriteProtected(r, path);
      remove = answer == kAnswerYes || answer == kAnswerYesToAll;
      if (answer == kAnswerYesToAll) r.protectedAnswer = kRemoveAll;
      if (answer == kAnswerNoToAll) r.protectedAnswer = kKeepAll;
    }
    if (!remove) {
      r.outcome->leftOver = true;
      return;
    }
    plat::SetAttributes(path, attributes & ~plat::kAttributeReadOnly);
  }
  if (flags & uninstall_log::kFileFont) {
    FileEntry unused;
    memset(&unused, 0, sizeof unused);
    CopyText(g_text.sharedPath, path, sizeof g_text.sharedPath);
    RemoveFont(unused);
  }
  if (flags & uninstall_log::kFileSelfRegister) RegisterServer(path, true);
  DeleteFileOrDefer(r, path);
}

// The path a file record names, or false (counted as left over) when its texts are unsound.
bool FileRecordPath(Removal& r, const LogFileRecord& file, char* path) {
  if (ResolveLogPath(file.folder, file.name, r.ownFolder, path, kPathRoom)) return true;
  r.outcome->leftOver = true;
  return false;
}

void RemoveFiles(Removal& r) {
  ShowStep(r, kTextRemovingFiles, 0);
  uint32_t done = 0;
  LogWalk walk;
  BeginLog(*r.log, &walk);
  LogItemWalk items;
  while (NextItemsOfType(&walk, uninstall_log::kFiles, &items)) {
    LogFileRecord file;
    char path[kPathRoom];
    while (NextFileRecord(&items, &file)) {
      if (!FileRecordPath(r, file, path) || file.name.length == 0 || IsFolder(path)) continue;
      if (SameTextIgnoringCase(path, r.ownPath)) continue;  // the uninstaller goes last
      SetProgressFile(path);
      RemoveFile(r, path, file.flags);
      SetProgress(static_cast<uint32_t>(static_cast<uint64_t>(++done) * kFilesEndPercent /
                                        (r.log->fileRecords ? r.log->fileRecords : 1)));
      PumpMessages(false);
    }
  }
}

// The folders the installation made on the way to a file below the uninstaller's folder are not
// recorded: those left empty go, from the file's folder up to (not including) the uninstaller's
// own folder. One that is not empty is not reported: nothing recorded it.
void RemoveEmptyFoldersBelowOwn(const Removal& r, const char* path) {
  char folder[kPathRoom];
  CopyText(folder, path, sizeof folder);
  const size_t own = strlen(r.ownFolder);
  for (;;) {
    char* cut = strrchr(folder, '\\');
    if (!cut) return;
    *cut = 0;
    if (strlen(folder) <= own || !StartsWithTextIgnoringCase(folder, r.ownFolder) || folder[own] != '\\') return;
    if (!plat::RemoveFolder(folder)) return;
  }
}

// The folder entries of the file records, last first, so that a sub-folder listed after its
// parent goes before it. Files were removed first: a folder entry may precede its files.
void RemoveFolderEntries(Removal& r) {
  if (r.log->fileRecords == 0) return;
  LogFileRecord* records = static_cast<uint64_t>(r.log->fileRecords) * sizeof(LogFileRecord) <= SIZE_MAX
                               ? static_cast<LogFileRecord*>(AllocRetry(r.log->fileRecords * sizeof(LogFileRecord)))
                               : nullptr;
  if (!records) {
    r.outcome->leftOver = true;
    return;
  }
  uint32_t count = 0;
  LogWalk walk;
  BeginLog(*r.log, &walk);
  LogItemWalk items;
  while (NextItemsOfType(&walk, uninstall_log::kFiles, &items)) {
    while (count < r.log->fileRecords && NextFileRecord(&items, &records[count])) ++count;
  }
  char path[kPathRoom];
  for (uint32_t i = count; i-- > 0;) {
    // Unsound records were counted as left over when the files were removed.
    if (!ResolveLogPath(records[i].folder, records[i].name, r.ownFolder, path, kPathRoom)) continue;
    RemoveEmptyFolder(r, path);
    RemoveEmptyFoldersBelowOwn(r, path);
  }
  FreeBlock(records);
}

// The folders the shell names, which a shortcut's empty folders never include.
bool IsSpecialFolder(const char* folder) {
  static const int kCsidls[] = {plat::kCsidlPrograms,         plat::kCsidlPersonal,         plat::kCsidlStartup,
                                plat::kCsidlStartMenu,        plat::kCsidlDesktopDirectory, plat::kCsidlCommonStartMenu,
                                plat::kCsidlCommonPrograms,   plat::kCsidlCommonStartup,    plat::kCsidlCommonDesktopDirectory,
                                plat::kCsidlAppData,          plat::kCsidlLocalAppData,     plat::kCsidlCommonAppData,
                                plat::kCsidlProfile,          plat::kCsidlCommonDocuments};
  char special[kPathRoom * 2];
  for (int csidl : kCsidls) {
    special[0] = 0;
    if (!plat::ShellFolder(csidl, special)) continue;
    StripBackslash(special);
    if (SameTextIgnoringCase(folder, special)) return true;
    if (csidl == plat::kCsidlAppData || csidl == plat::kCsidlCommonAppData) {
      size_t n = strlen(special);
      CopyText(special + n, kQuickLaunchPath, sizeof special - n);
      if (SameTextIgnoringCase(folder, special)) return true;
    }
  }
  return false;
}

// The shortcut's file, then the empty folders made for it: the depth counts the backslashes of
// the sub-folder it was asked into, so at most depth + 1 folders from its own folder upwards
// were made. A shortcut directly in a special folder also has depth 0: the walk stops at any
// special folder, at a drive root and at the first folder that is not empty.
void RemoveShortcut(Removal& r, const LogShortcutRecord& shortcut) {
  const LogText& where = shortcut.actualFolder.length ? shortcut.actualFolder : shortcut.folder;
  char path[kPathRoom];
  char folder[kPathRoom];
  if (!ResolveLogPath(where, shortcut.name, r.ownFolder, path, kPathRoom) ||
      !ResolveLogFolder(where, r.ownFolder, folder, kPathRoom)) {
    r.outcome->leftOver = true;
    return;
  }
  if (Exists(path)) DeleteFileOrDefer(r, path);
  for (uint32_t level = 0; level <= shortcut.depth; ++level) {
    if (strlen(folder) <= 3 || IsSpecialFolder(folder) || !plat::RemoveFolder(folder)) return;
    char* cut = strrchr(folder, '\\');
    if (!cut) return;
    *cut = 0;
    if (strlen(folder) == 2) return;  // "C:": the drive root
  }
}

void RemoveShortcuts(Removal& r) {
  LogWalk walk;
  BeginLog(*r.log, &walk);
  LogItemWalk items;
  while (NextItemsOfType(&walk, uninstall_log::kShortcuts, &items)) {
    LogShortcutRecord shortcut;
    while (NextShortcutRecord(&items, &shortcut)) RemoveShortcut(r, shortcut);
  }
}

bool IsPredefinedRoot(uint32_t root) {
  return root == plat::kHkeyClassesRoot || root == plat::kHkeyCurrentUser || root == plat::kHkeyLocalMachine ||
         root == plat::kHkeyUsers;
}

// A key path: not empty, no NUL inside, no leading backslash (which would name the root).
bool IsSoundKeyPath(const LogText& key) {
  if (key.length == 0 || key.length >= kPathRoom || key.bytes[0] == '\\') return false;
  return memchr(key.bytes, 0, key.length) == nullptr;
}

void RemoveRegistryKeys(Removal& r) {
  LogWalk walk;
  BeginLog(*r.log, &walk);
  LogItemWalk items;
  while (NextItemsOfType(&walk, uninstall_log::kRegistryKeys, &items)) {
    LogRegistryKey key;
    while (NextRegistryKey(&items, &key)) {
      if (!IsPredefinedRoot(key.root) || !IsSoundKeyPath(key.key)) {
        r.outcome->leftOver = true;
        continue;
      }
      char subkey[kPathRoom];
      memcpy(subkey, key.key.bytes, key.key.length);
      subkey[key.key.length] = 0;
      // "Software64" under the machine's root is the 64-bit view, as the installer wrote it.
      const bool view64 = key.root == plat::kHkeyLocalMachine && TakeSoftware64Prefix(subkey) && g_startup.ntFamily;
      // A key that is not there is fine; one that is still there afterwards is left over.
      DeleteKeyTree(key.root, subkey, view64);
      plat::RegistryKey open;
      uint32_t access = plat::kKeyRead | (view64 ? plat::kKeyWow64_64Key : 0);
      if (plat::RegistryOpenKey(plat::RootKey(key.root), subkey, access, &open) == 0) {
        plat::RegistryCloseKey(open);
        r.outcome->leftOver = true;
      }
    }
  }
}

// The folders record: path variables expanded, each removed when empty.
void RemoveRecordedFolders(Removal& r) {
  LogWalk walk;
  BeginLog(*r.log, &walk);
  LogItemWalk items;
  while (NextItemsOfType(&walk, uninstall_log::kFolders, &items)) {
    LogText text;
    while (NextFolderText(&items, &text)) {
      char raw[kPathRoom];
      char expanded[kPathRoom];
      char folder[kPathRoom];
      if (text.length >= sizeof raw) {
        r.outcome->leftOver = true;
        continue;
      }
      memcpy(raw, text.bytes, text.length);
      raw[text.length] = 0;
      uint32_t length = ExpandVariables(expanded, raw, sizeof expanded);
      LogText folderText = {reinterpret_cast<const uint8_t*>(expanded), static_cast<uint16_t>(length)};
      if (length >= sizeof expanded || !ResolveLogFolder(folderText, r.ownFolder, folder, sizeof folder)) {
        r.outcome->leftOver = true;
        continue;
      }
      RemoveEmptyFolder(r, folder);
    }
  }
}

}  // namespace

int AskLogText(const UninstallLog& log, uint32_t index, const char* subject, uint32_t type) {
  char format[kMessageRoom];
  if (!CopyLogText(log, index, format, sizeof format)) {
    if ((type & 0xF) == plat::kMbRetryCancel) return plat::kIdRetry;
    return (type & 0xF) == plat::kMbOk ? plat::kIdOk : plat::kIdYes;
  }
  char message[kMessageRoom];
  FormatWithText(message, sizeof message, format, subject ? subject : "");
  return ShowMessage(message, type);
}

void RemoveRecorded(const UninstallLog& log, const char* programPath, const UninstallOptions& options,
                    RemovalOutcome* outcome) {
  outcome->leftOver = false;
  outcome->atRestart = false;
  Removal r;
  memset(&r, 0, sizeof r);
  r.log = &log;
  r.silent = options.silent;
  r.protectedAnswer = kAskEachTime;
  r.outcome = outcome;
  CopyText(r.ownPath, programPath, sizeof r.ownPath);
  if (!FolderOfPath(programPath, r.ownFolder, sizeof r.ownFolder)) {
    // Without its own folder no relative record can be placed: nothing is removed.
    outcome->leftOver = true;
    return;
  }
  StripBackslash(r.ownFolder);
  // The uninstaller lies in the installation folder: "#InstallDir#" in the folders record is
  // its own folder.
  CopyText(g_text.installFolder, r.ownFolder, sizeof g_text.installFolder);

  RemoveFiles(r);
  ShowStep(r, kTextRemovingFolders, kFilesEndPercent);
  RemoveFolderEntries(r);
  ShowStep(r, kTextRemovingShortcuts, kShortcutsPercent);
  RemoveShortcuts(r);
  ShowStep(r, kTextRemovingKeys, kKeysPercent);
  RemoveRegistryKeys(r);
  ShowStep(r, kTextRemovingFolders, kFoldersPercent);
  RemoveRecordedFolders(r);
  SetProgress(100);

  if (!options.fromInstaller) {
    // The running program cannot delete itself: Windows does it at the next start, and then its
    // folder, which it deletes only when it is empty by then.
    ScheduleDeleteAtRestart(nullptr, r.ownPath);
    ScheduleDeleteAtRestart(nullptr, r.ownFolder);
  }
}

int ExitCodeOf(const RemovalOutcome& outcome) {
  if (outcome.leftOver) return kUninstallLeftOver;
  if (outcome.atRestart) return kUninstallAtRestart;
  return kUninstallDone;
}
