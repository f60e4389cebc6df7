#include "system/shortcuts.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/install_log.h"
#include "install/path_variables.h"
#include "install/prechecks.h"
#include "package/file_list.h"
#include "package/format.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/shell.h"
#include "system/uninstall_log.h"

namespace {

constexpr uint32_t kPathRoom = plat::kMaxPath;
const char kQuickLaunchPath[] = "Microsoft\\Internet Explorer\\Quick Launch";

// Appends text to path (a buffer of kPathRoom bytes); false, with path unchanged, when the
// result would not fit.
bool AppendText(char* path, const char* text) {
  size_t have = strlen(path), add = strlen(text);
  if (have + add >= kPathRoom) return false;
  memcpy(path + have, text, add + 1);
  return true;
}

bool AppendFolder(char* path, const char* name) {
  size_t have = strlen(path);
  if (have > 0 && path[have - 1] != '\\' && !AppendText(path, "\\")) return false;
  if (AppendText(path, name)) return true;
  path[have] = 0;
  return false;
}

// Where a folder item of a shortcut puts it: a special folder for each user and for all
// users, the Quick Launch path below it or a sub-folder.
struct FolderChoice {
  int perUser;
  int allUsers;
  bool quickLaunch;
  const char* subFolder;  // within the folder item; empty for none
};

FolderChoice ChooseFolder(const char* item) {
  auto after = [item](size_t tokenLength) {
    const char* rest = item + tokenLength;
    return *rest == '\\' ? rest + 1 : rest;
  };
  if (StartsWithTextIgnoringCase(item, "#Start Menu#"))
    return {plat::kCsidlStartMenu, plat::kCsidlCommonStartMenu, false, after(12)};
  if (SameTextIgnoringCase(item, "#Startup#")) return {plat::kCsidlStartup, plat::kCsidlCommonStartup, false, ""};
  if (SameTextIgnoringCase(item, "#QuickLaunch#")) return {plat::kCsidlAppData, plat::kCsidlCommonAppData, true, ""};
  if (StartsWithTextIgnoringCase(item, "#Desktop#"))
    return {plat::kCsidlDesktopDirectory, plat::kCsidlCommonDesktopDirectory, false, after(9)};
  return {plat::kCsidlPrograms, plat::kCsidlCommonPrograms, false, item};
}

// The special folder of the choice into folder (kPathRoom bytes); false when it cannot be found.
bool SpecialFolderOf(const FolderChoice& choice, bool allUsers, char* folder) {
  int csidl = allUsers ? choice.allUsers : choice.perUser;
  if (GetSpecialFolderPath(folder, csidl)) return true;
  if (!choice.quickLaunch) return false;
  if (!allUsers) {
    // The first Windows 95 has no Application Data folder of its own.
    if (g_startup.ntFamily || !plat::WindowsFolder(folder, kPathRoom)) return false;
    return AppendFolder(folder, "Application Data");
  }
  // The common one, from the user's: its last two names give way to All Users.
  if (!GetSpecialFolderPath(folder, plat::kCsidlAppData)) return false;
  for (int i = 0; i < 2; ++i) {
    char* cut = strrchr(folder, '\\');
    if (!cut) return false;
    *cut = 0;
  }
  return AppendText(folder, "\\All Users\\Application Data");
}

uint32_t CountBackslashes(const char* text) {
  uint32_t n = 0;
  for (; *text; ++text)
    if (*text == '\\') ++n;
  return n;
}

// The last name of a path.
const char* NameOf(const char* path) {
  const char* slash = strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// The extension of a path's last name, from its dot; null when it has none.
const char* ExtensionOf(const char* path) { return strrchr(NameOf(path), '.'); }

// The header and a count of 0 at the end of the file. A file that does not take them gets no
// record (start stays kInvalidPosition).
void OpenShortcutRecord(ShortcutRecord* record) {
  uint8_t header[kRecordHeaderSize + uninstall_log::kCountSize] = {};
  PutLogRecordHeader(header, uninstall_log::kShortcuts, 0, 0);
  uint32_t start = SetPositionFromEnd(record->file, 0);
  record->count = 0;
  record->writable = start != plat::kInvalidPosition && WriteExact(record->file, header, sizeof header) == 0;
  if (record->writable) record->start = start;
}

// The record's header with its length and count, rewritten at its start; the position goes back
// to the end of the file.
void CloseShortcutRecord(ShortcutRecord* record) {
  if (record->start == plat::kInvalidPosition) return;
  uint32_t end = SetPositionFromEnd(record->file, 0);
  if (end == plat::kInvalidPosition || end < record->start + kRecordHeaderSize + uninstall_log::kCountSize) return;
  uint8_t header[kRecordHeaderSize + uninstall_log::kCountSize];
  PutLogRecordHeader(header, uninstall_log::kShortcuts, 0, end - record->start - kRecordHeaderSize);
  WriteU32(header + kRecordHeaderSize, record->count);
  if (SetPosition(record->file, record->start) == record->start) WriteExact(record->file, header, sizeof header);
  SetPositionFromEnd(record->file, 0);
}

// Appends one shortcut: the depth, the folder, the actual folder and the name.
void AppendShortcut(ShortcutRecord* record, uint8_t depth, const char* folder, const char* actualFolder, const char* name) {
  if (!record->writable) return;
  constexpr uint32_t kCounted = uninstall_log::kCountedLengthSize;
  uint8_t bytes[1 + 3 * (kCounted + kPathRoom)];
  uint32_t at = 0;
  bytes[at++] = depth;
  const char* texts[] = {folder, actualFolder, name};
  for (const char* text : texts) {
    size_t length = strlen(text);
    if (length >= kPathRoom) return;  // every text here comes from a 260-byte path
    at += PutCountedText(bytes + at, text, static_cast<uint32_t>(length));
  }
  if (WriteExact(record->file, bytes, at) == 0) ++record->count;
  else record->writable = false;  // the file takes no more: the rest are made without a record
}

// The icon file of an icon string: empty for an empty string, else in the setup program's
// folder or the installation folder. False when it does not fit a path.
bool IconFileOf(const FileEntry& entry, const char* iconText, char* iconFile) {
  iconFile[0] = 0;
  if (!iconText[0]) return true;
  if (entry.flags & entry_flag::kInSourceFolder) {
    CopyText(iconFile, g_text.setupProgramPath, kPathRoom);
    char* slash = strrchr(iconFile, '\\');
    if (slash) slash[1] = 0;
    else iconFile[0] = 0;
  } else {
    CopyText(iconFile, g_text.installFolder, kPathRoom);
  }
  if (AppendFolder(iconFile, iconText)) return true;
  iconFile[0] = 0;
  return false;
}

}  // namespace

int ShowCommandOf(uint32_t showState) {
  switch (showState & 3) {
    case 1:
      return plat::kSwShowMinNoActive;
    case 2:
      return plat::kSwShowMaximized;
    default:
      return plat::kSwShowNormal;
  }
}

void AdoptSavedExtension(char* shortcutPath, const char* savedPath) {
  char* asked = const_cast<char*>(ExtensionOf(shortcutPath));
  const char* saved = ExtensionOf(savedPath);
  if (!asked || !saved || strlen(asked) < strlen(saved)) return;
  memcpy(asked, saved, strlen(saved) + 1);
}

int32_t MakeShellLink(char* actualPath, const char* target, char* shortcutPath, const char* arguments,
                      const char* iconFile, int iconIndex, uint32_t showState) {
  char workingFolder[kPathRoom];
  CopyText(workingFolder, target, sizeof workingFolder);
  char* slash = strrchr(workingFolder, '\\');
  if (slash) *slash = 0;
  else workingFolder[0] = 0;
  plat::ShellLink link;
  link.target = target;
  link.workingFolder = workingFolder;
  link.arguments = arguments;
  link.iconFile = nullptr;
  if (iconIndex != 0 || iconFile[0]) link.iconFile = iconFile[0] ? iconFile : target;
  link.iconIndex = iconIndex;
  link.showCommand = ShowCommandOf(showState);

  char saved[kPathRoom];
  int32_t result = plat::WriteShellLink(link, shortcutPath, saved);
  if (result >= 0 && saved[0]) {
    AdoptSavedExtension(shortcutPath, saved);
    CopyText(actualPath, saved, kPathRoom);
    return result;
  }
  actualPath[0] = 0;
  // Without the system's word on the name: a link to an MS-DOS program may have been saved as
  // a ".pif" file beside the ".lnk" name asked for.
  if (plat::FileAttributes(shortcutPath) != plat::kInvalidAttributes) return result;
  size_t length = strlen(shortcutPath);
  if (length >= 4 && SameTextIgnoringCase(shortcutPath + length - 4, ".lnk")) {
    memcpy(shortcutPath + length - 4, ".pif", 4);
    if (plat::FileAttributes(shortcutPath) == plat::kInvalidAttributes) memcpy(shortcutPath + length - 4, ".lnk", 4);
  }
  return result;
}

bool CreateShortcutIn(const char* target, const char* folderItem, const char* name, const char* arguments,
                      const char* iconFile, int iconIndex, uint32_t showState, bool allUsers, ShortcutRecord* record) {
  FolderChoice choice = ChooseFolder(folderItem);
  char folder[kPathRoom];
  if (!SpecialFolderOf(choice, allUsers && g_startup.ntFamily, folder)) return false;
  if (choice.quickLaunch && !AppendFolder(folder, kQuickLaunchPath)) return false;
  if (choice.subFolder[0] && !AppendFolder(folder, choice.subFolder)) return false;
  StripBackslash(folder);

  // The folder stays the current one afterwards.
  if (!plat::SetCurrentFolder(folder)) {
    char withBackslash[kPathRoom + 1];
    size_t length = strlen(folder);
    memcpy(withBackslash, folder, length);
    withBackslash[length] = '\\';
    withBackslash[length + 1] = 0;
    CreateFolderPath(withBackslash);
    if (!plat::SetCurrentFolder(folder)) return false;
  }

  char shortcutPath[kPathRoom];
  CopyText(shortcutPath, folder, sizeof shortcutPath);
  if (!AppendText(shortcutPath, "\\") || !AppendText(shortcutPath, name)) return false;
  char actualPath[kPathRoom];
  const bool made = MakeShellLink(actualPath, target, shortcutPath, arguments, iconFile, iconIndex, showState) >= 0;
  if (InstallLogOpen())
    LogLine({"shortcut ", made && actualPath[0] ? actualPath : shortcutPath, " to ", target,
             made ? ": created" : ": could not be created"});
  if (!made) return false;
  if (!record) return true;

  // On Windows Vista and later the shell may store the link elsewhere than asked.
  const char* savedName = NameOf(shortcutPath);
  char actualFolder[kPathRoom];
  actualFolder[0] = 0;
  if (g_startup.newerWindows && actualPath[0] && !SameTextIgnoringCase(actualPath, shortcutPath) &&
      SameTextIgnoringCase(NameOf(actualPath), savedName)) {
    CopyText(actualFolder, actualPath, sizeof actualFolder);
    char* slash = strrchr(actualFolder, '\\');
    if (slash) *slash = 0;
  }
  uint32_t depth = CountBackslashes(choice.subFolder);
  AppendShortcut(record, static_cast<uint8_t>(depth > 255 ? 255 : depth), folder, actualFolder, savedName);
  return true;
}

void CreateShortcuts(plat::FileHandle logFile) {
  ShortcutRecord record = {logFile, plat::kInvalidPosition, 0, false};
  bool recordOpened = false;
  char* arguments = nullptr;  // the expanded arguments, up to kExpansionScratchSize bytes
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry entry;
  while (NextEntry(&walk, &entry)) {
    // The entry result does not count: a file kept or skipped gets its shortcuts too.
    const char* menuName = entry.strings[2];
    const char* desktopName = entry.strings[5];
    if ((entry.flags & g_startup.osClass & entry_flag::kOsMask) == 0 || (!menuName[0] && !desktopName[0])) continue;
    if (logFile != plat::InvalidFile() && !recordOpened) {
      OpenShortcutRecord(&record);
      recordOpened = true;
    }
    ShortcutRecord* log = record.writable && !(entry.flags & entry_flag::kKeepOnUninstall) ? &record : nullptr;

    GetDestinationPath(entry);
    if (strlen(g_text.sharedPath) >= kPathRoom) continue;  // no link can point there
    char target[kPathRoom];
    CopyText(target, g_text.sharedPath, sizeof target);
    if (entry.flags & entry_flag::kFolderOnly) {
      char* slash = strrchr(target, '\\');
      if (slash) *slash = 0;
    }
    if (!arguments) arguments = static_cast<char*>(AllocRetry(kExpansionScratchSize));
    if (!arguments) break;
    char iconFile[kPathRoom];

    if (menuName[0]) {
      ExpandVariables(arguments, entry.strings[3], kExpansionScratchSize);
      if (IconFileOf(entry, entry.strings[4], iconFile)) {
        // One shortcut per item of the folder list; an empty list is one empty item, an empty
        // item after a final ';' is none.
        const char* item = entry.strings[1];
        for (;;) {
          const char* end = strchr(item, ';');
          size_t length = end ? static_cast<size_t>(end - item) : strlen(item);
          if (length < kPathRoom) {
            char folderItem[kPathRoom];
            memcpy(folderItem, item, length);
            folderItem[length] = 0;
            CreateShortcutIn(target, folderItem, menuName, arguments, iconFile, entry.iconIndex,
                             entry.flags2 >> entry_flag2::kStartMenuShowShift & 3,
                             (entry.flags & entry_flag::kAllUsersStartMenu) != 0, log);
          }
          if (!end || !end[1]) break;
          item = end + 1;
        }
      }
    }
    if (desktopName[0]) {
      ExpandVariables(arguments, entry.strings[6], kExpansionScratchSize);
      if (IconFileOf(entry, entry.strings[7], iconFile))
        CreateShortcutIn(target, "#Desktop#", desktopName, arguments, iconFile, 0,
                         entry.flags2 >> entry_flag2::kDesktopShowShift & 3,
                         (entry.flags & entry_flag::kAllUsersDesktop) != 0, log);
    }
  }
  if (arguments) FreeBlock(arguments);
  if (record.start != plat::kInvalidPosition) CloseShortcutRecord(&record);
}
