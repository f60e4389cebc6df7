/*
 * Runs the checks made before an installation and keeps their outcome in g_prechecks.
 * CheckRequiredFile expands the header's required path and tests for that file.
 * ValidateDestination makes the installation folder a full path and leaves it as the current
 * folder, creating it through CreateFolderPath when it is missing. CheckDiskSpace walks the active
 * file list, sums the cluster-rounded space each file adds against GetFreeDiskSpace, and records
 * the first file in use.
 */
#include "install/prechecks.h"

#include <string.h>

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "common/user_port.h"
#include "install/destinations.h"
#include "install/path_variables.h"
#include "package/file_list.h"
#include "package/format.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/folders.h"

PrecheckState g_prechecks;

// Zeroing clears both passed flags and the read-only warning, so every check runs again.
void ResetPrechecks() { memset(&g_prechecks, 0, sizeof g_prechecks); }

void SetStatusSubject(const char* text) { CopyText(g_text.statusSubject, text ? text : "", sizeof g_text.statusSubject); }

bool CheckRequiredFile() {
  if (g_prechecks.requiredFilePassed) return true;
  const Block& h = g_package.header.block;
  // Without header data, or with an offset of 0, there is no required file.
  uint32_t offset = h.data ? ReadU32(h.data + header::kRequiredPath) : 0;
  if (offset == 0) return true;
  char path[plat::kMaxPath];
  ExpandVariables(path, reinterpret_cast<const char*>(h.data + offset), sizeof path);
  // :!:#System#\x.dll passes only when that file is absent.
  bool forbidden = path[0] == ':' && path[1] == '!' && path[2] == ':';
  bool found = FileExists(forbidden ? path + 3 : path);
  return forbidden ? !found : found;
}

int32_t ValidateDestination() {
  char* folder = g_text.installFolder;
  StripBackslash(folder);
  if (!folder[0]) return 5;
  char full[plat::kMaxPath];
  uint32_t n = plat::FullPathName(folder, full, sizeof full);
  // The full path replaces the folder only when it fits.
  if (n > 0 && n < sizeof full) CopyText(folder, full, plat::kMaxPath);
  if (!plat::SetCurrentFolder(folder)) {
    const char* question = GetString(7, 6);
    // An empty question string means the folder is created without asking.
    if (*question && ShowMessage(question, plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) return -1;
    // CreateFolderPath creates only up to the last backslash, so this trailing backslash makes it
    // create the folder itself.
    AppendBackslash(folder, plat::kMaxPath);
    // Preview mode reports success without creating anything.
    if (g_run.previewMode) return 0;
    CreateFolderPath(folder);
    StripBackslash(folder);
    if (!plat::SetCurrentFolder(folder)) return 5;
  }
  AppendBackslash(folder, plat::kMaxPath);
  return 0;
}

bool InCurrentFolder(const char* path) {
  // A full path only: a drive's or a share's.
  if (!((path[0] && path[1] == ':' && path[2] == '\\') || (path[0] == '\\' && path[1] == '\\'))) return false;
  char folder[plat::kMaxPath], current[plat::kMaxPath];
  if (!FolderOfPath(path, folder, sizeof folder)) return false;
  uint32_t n = plat::CurrentFolder(current, sizeof current);
  // A length of 0, or one that does not fit, means there is no usable current folder.
  if (n == 0 || n >= sizeof current) return false;
  StripBackslash(current);
  return SameTextIgnoringCase(current, folder);
}

int CreateFolderPath(const char* path) {
  size_t length = strlen(path);
  char* copy = static_cast<char*>(AllocRetry(length + 2));
  if (!copy) return -1;
  memcpy(copy, path, length + 1);
  char* last = strrchr(copy, '\\');
  if (last) last[1] = 0;
  // Skip the root: a share's server and share names, or a drive's root.
  char* p = copy;
  if (p[0] == '\\' && p[1] == '\\') {
    p = strchr(p + 2, '\\');
    p = p ? strchr(p + 1, '\\') : nullptr;
    p = p ? p + 1 : copy + strlen(copy);
  } else if (p[0] && p[1] == ':' && p[2] == '\\') {
    p += 3;
  }
  // A full path whose folder can be entered at once exists: entering each folder above it first
  // would end in the same current folder.
  char* folderEnd = strrchr(p, '\\');
  // Only full paths take this shortcut, since a relative prefix would resolve against whatever
  // folder is current.
  if (p != copy && folderEnd) {
    *folderEnd = 0;
    bool entered = plat::SetCurrentFolder(copy);
    *folderEnd = '\\';
    if (entered) {
      FreeBlock(copy);
      return 0;
    }
  }
  int result = 0;
  bool any = false;
  // Each folder is entered, or created and then entered, so the deepest becomes current. The first
  // failure stops the loop with 1.
  for (char* sep = strchr(p, '\\'); sep; sep = strchr(sep + 1, '\\')) {
    any = true;
    *sep = 0;
    if (!plat::SetCurrentFolder(copy) && (!plat::CreateFolder(copy) || !plat::SetCurrentFolder(copy))) result = 1;
    *sep = '\\';
    if (result) break;
  }
  // A path without any backslash is the one folder to create. (A file right below a root,
  // "C:\file.txt", needs no folder: it is not taken for one.)
  if (!any && !strchr(path, '\\') && path[0]) {
    CopyText(copy, path, length + 1);
    if (!plat::SetCurrentFolder(copy) && (!plat::CreateFolder(copy) || !plat::SetCurrentFolder(copy))) result = 1;
  }
  FreeBlock(copy);
  return result;
}

uint32_t GetFreeDiskSpace(const char* path, uint32_t* clusterKb) {
  // Early returns therefore still report a nonzero cluster size.
  if (clusterKb) *clusterKb = 1;
  if (!path || !path[0]) return kFreeSpaceUnknown;
  char root[plat::kMaxPath + 2];
  CopyText(root, path, plat::kMaxPath);
  bool drive = root[0] && root[1] == ':' && root[2] == '\\';
  bool unc = root[0] == '\\' && root[1] == '\\';
  // C:\data\x is cut to C:\, while a share path is passed whole.
  if (drive) root[3] = 0;
  uint32_t result = kFreeSpaceUnknown;
  bool known = false;
  char exPath[plat::kMaxPath + 2];
  CopyText(exPath, root, plat::kMaxPath);
  if (unc) AppendBackslash(exPath, sizeof exPath);
  else StripBackslash(exPath);
  uint64_t bytes;
  if (plat::DiskFreeSpaceEx(exPath, &bytes)) {
    uint32_t high = static_cast<uint32_t>(bytes >> 32), low = static_cast<uint32_t>(bytes);
    // A high part of 1024 or more means its KB count cannot fit. Otherwise each unit of high is
    // 2^22 KB: 5 GB gives 4194304 + 1048576 = 5242880 KB.
    result = high >= 1024 ? kFreeSpaceHuge : (high << 22) + low / 1024;
    known = true;
    if (!clusterKb) return result;
  }
  uint32_t sectors, sectorBytes, freeClusters;
  if (!plat::DiskFreeSpace(root, &sectors, &sectorBytes, &freeClusters)) return result;
  uint32_t clusterBytes = sectorBytes * sectors;
  // For example, 4096-byte clusters with 1000 free give 16 * 1000 / 4 = 4000 KB.
  if (!known) result = static_cast<uint32_t>(static_cast<uint64_t>(clusterBytes / 256) * freeClusters / 4);
  // Rounded up: 512-byte clusters count as 1 KB.
  if (clusterKb) *clusterKb = (clusterBytes + 1023) / 1024;
  return result;
}

uint32_t CheckDiskSpace() {
  uint32_t clusterKb = 1;
  uint32_t freeKb = GetFreeDiskSpace(g_text.installFolder, &clusterKb);
  uint64_t cluster = static_cast<uint64_t>(clusterKb) * 1024;
  uint64_t total = 0, largest = 0;
  uint32_t result = 0;
  g_prechecks.readOnlyWarning = false;
  const LanguageBlock* language = ActiveLanguageBlock();
  if (!language) return 0;
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  char missingFolder[plat::kMaxPath] = "";
  while (NextEntry(&walk, &e)) {
    // Entries taken from the source folder and folder-only entries add no space. Entries for
    // another Windows class are not installed.
    if (e.flags & (entry_flag::kInSourceFolder | entry_flag::kFolderOnly)) continue;
    if (!(e.flags & g_startup.osClass)) continue;
    // Rounded up to whole clusters: 5000 bytes with 4 KB clusters need 8192.
    uint64_t need = (static_cast<uint64_t>(e.size) + cluster - 1) / cluster * cluster;
    bool font = e.destination == 3;
    // The quick check counts the full size without touching the disk. Fonts and files checked for
    // use are always looked up.
    if ((language->flags & language_flag::kQuickSpaceCheck) && !font && !(e.flags & entry_flag::kCheckInUse)) {
      total += need;
      if (need > largest) largest = need;
      continue;
    }
    bool locked = GetDestinationPath(e);
    const char* path = g_text.sharedPath;
    if (!path[0]) continue;
    // A folder found missing holds none of the files that follow in it: it is not looked into
    // again in this pass (the files of a folder are listed together).
    char folder[plat::kMaxPath];
    CopyText(folder, path, sizeof folder);
    char* cut = strrchr(folder, '\\');
    if (cut) *cut = 0;
    if (cut && missingFolder[0] && SameTextIgnoringCase(folder, missingFolder)) {
      total += need;
      continue;
    }
    plat::FoundFile found;
    if (!plat::FindFirst(path, &found)) {
      // Only a path-not-found error marks the folder missing.
      if (cut && plat::LastError() == plat::kErrorPathNotFound) CopyText(missingFolder, folder, sizeof missingFolder);
      total += need;
      continue;
    }
    uint32_t attributes = found.attributes;
    // The existing file is replaced, so only the clusters it grows by are added.
    uint64_t have = (found.size + cluster - 1) / cluster * cluster;
    if (need > have) total += need - have;
    if (need > largest) largest = need;
    if ((attributes & plat::kAttributeReadOnly) && !font) g_prechecks.readOnlyWarning = true;
    // Only the first file in use is recorded, and its path becomes the status subject.
    if ((e.flags & entry_flag::kCheckInUse) && !(result & kSpaceFileInUse) && (locked || IsFileLocked(path))) {
      result |= kSpaceFileInUse;
      SetStatusSubject(path);
    }
  }
  // Unknown free space never fails the check. For example, a 900 KB total plus a 100 KB largest
  // file against 1000 KB free is too little.
  if (freeKb != kFreeSpaceUnknown && (largest + total) / 1024 >= freeKb) result |= kSpaceTooLittle;
  return result;
}
