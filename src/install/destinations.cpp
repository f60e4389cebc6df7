/*
 * Works out where a file entry goes: a start folder chosen by the entry's destination, then either
 * its whole relative path or only the last component. Both path routines write into
 * g_text.sharedPath, which callers read afterwards. Only shared system files and fonts get a lock
 * test, through IsFileLocked, which may briefly lift a read-only attribute. FileMatches compares
 * the size first and reads the file for its checksum only when the sizes agree.
 */
#include "install/destinations.h"

#include <string.h>

#include "common/checksum.h"
#include "common/file_helpers.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/path_variables.h"
#include "package/settings.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/version.h"

namespace {

// The last component of a relative path.
const char* LastComponent(const char* path) {
  const char* cut = strrchr(path, '\\');
  return cut ? cut + 1 : path;
}

// The folder of a shared system file: where the system wants it (VerFindFileA), else the system
// folder. Sets *locked when the system reports the file in use.
void SharedFileFolder(const FileEntry& e, char* base, bool* locked) {
  // The installation folder is passed without its trailing backslash as the application folder.
  char windows[plat::kMaxPath], application[plat::kMaxPath], current[plat::kMaxPath];
  if (!plat::WindowsFolder(windows, sizeof windows)) windows[0] = 0;
  CopyText(application, g_text.installFolder, sizeof application);
  StripBackslash(application);
  uint32_t currentLength = sizeof current, baseLength = plat::kMaxPath;
  base[0] = 0;
  uint32_t result = plat::FindFileFolders(plat::kVfffIsSharedFile, LastComponent(e.strings[0]), windows, application,
                                          current, &currentLength, base, &baseLength);
  if (result & plat::kVffFileInUse) *locked = true;
  // With no folder from the system, the system folder is used; if that fails too, base stays
  // empty.
  if (!base[0] && !plat::SystemFolder(base, plat::kMaxPath)) base[0] = 0;
}

}  // namespace

bool GetDestinationPath(const FileEntry& e) {
  char* path = g_text.sharedPath;
  const size_t room = sizeof g_text.sharedPath;
  const char* relative = e.strings[0];
  // Source-folder entries replace the setup program's file name: "D:\setup.exe" and "data\a.txt"
  // give "D:\data\a.txt"; no lock test is made.
  if (e.flags & entry_flag::kInSourceFolder) {
    CopyText(path, g_text.setupProgramPath, room);
    char* cut = strrchr(path, '\\');
    if (cut) CopyText(cut + 1, relative, room - static_cast<size_t>(cut + 1 - path));
    else CopyText(path, relative, room);
    return false;
  }
  // whole keeps the relative path's subfolders, otherwise only its last component is appended;
  // test asks for a lock check on the finished path.
  bool locked = false, whole = false, test = false;
  CopyText(path, g_text.installFolder, room);
  switch (e.destination) {
    case kDestInstallFolder: whole = true; break;
    case kDestWindows:
      if (!plat::WindowsFolder(path, plat::kMaxPath)) path[0] = 0;
      break;
    case kDestSharedSystem:
      SharedFileFolder(e, path, &locked);
      // A file the system already reported in use needs no second test.
      test = !locked;
      break;
    case kDestFonts:
      if (!GetSpecialFolderPath(path, plat::kCsidlFonts)) CopyText(path, g_text.installFolder, room);
      test = true;
      break;
    case kDestDesktop:
      if (!GetSpecialFolderPath(path, plat::kCsidlDesktopDirectory)) CopyText(path, g_text.installFolder, room);
      break;
    case kDestCommonDesktop:
      if (!GetSpecialFolderPath(path, plat::kCsidlCommonDesktopDirectory)) CopyText(path, g_text.installFolder, room);
      break;
    case kDestTemp:
      if (!plat::TempFolder(path, plat::kMaxPath)) path[0] = 0;
      break;
    case kDestNamedFolder: ExpandVariables(path, e.strings[9] ? e.strings[9] : "", plat::kMaxPath); break;
    case kDestMyDocuments:
      whole = true;
      if (!GetSpecialFolderPath(path, plat::kCsidlPersonal)) CopyText(path, g_text.installFolder, room);
      break;
    case kDestAppData:
      whole = true;
      if (!GetSpecialFolderPath(path, plat::kCsidlAppData)) CopyText(path, g_text.installFolder, room);
      break;
    // The installation folder copied above stays, with only the last component appended.
    default: break;  // the installation folder, last component
  }
  AppendBackslash(path, room);
  size_t n = strlen(path);
  // Example: installation folder "C:\App" and "bin\x.dll" give "C:\App\bin\x.dll" when whole, else
  // "C:\App\x.dll".
  CopyText(path + n, whole ? relative : LastComponent(relative), room - n);
  if (test) locked = IsFileLocked(path);
  return locked;
}

void ResolveFileByName(const char* name) {
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) {
    if (SameTextIgnoringCase(e.strings[0], name)) {
      GetDestinationPath(e);
      return;
    }
  }
  // No entry matched, so the name itself is used, with its path variables expanded.
  ExpandVariables(g_text.sharedPath, name, plat::kMaxPath);
}

bool IsFileLocked(const char* path) {
  uint32_t access = plat::WriteAccessTest(path);
  // Zero means write access is possible; the file then counts as locked only if a read-write open
  // fails.
  if (access == 0) {
    plat::FileHandle f = OpenExisting(path, kOpenReadWrite);
    if (f == plat::InvalidFile()) return true;
    CloseFile(f);
    return false;
  }
  if (access != plat::kErrorAccessDenied) return false;  // the file does not exist
  // Read-only: lift the attribute for the test and put it back.
  uint32_t attributes = plat::FileAttributes(path);
  plat::SetAttributes(path, attributes & ~plat::kAttributeReadOnly);
  bool locked = plat::WriteAccessTest(path) == plat::kErrorAccessDenied;
  if (!locked) {
    plat::FileHandle f = OpenExisting(path, kOpenReadWrite);
    locked = f == plat::InvalidFile();
    CloseFile(f);
  }
  // The attributes are restored whichever way the test went.
  plat::SetAttributes(path, attributes);
  return locked;
}

uint32_t FileChecksum(plat::FileHandle file) {
  uint8_t* block = static_cast<uint8_t*>(AllocRetry(16384));
  uint32_t sum = 0;
  // Rewinds first, so the earlier position does not matter; on failure 0 is returned, the same
  // value as for an empty file.
  if (!block || SetPosition(file, 0) == plat::kInvalidPosition) {
    FreeBlock(block);
    return 0;
  }
  for (;;) {
    uint32_t done = 0;
    // A failed or empty read ends the loop, returning the sum of the blocks read so far.
    if (!plat::FileRead(file, block, 16384, &done) || done == 0) break;
    sum = RotateAddChecksum(sum, block, done);
  }
  FreeBlock(block);
  return sum;
}

bool FileMatches(const char* path, uint32_t size, uint32_t checksum) {
  plat::FileHandle file = OpenExisting(path, kOpenRead);
  if (file == plat::InvalidFile()) return false;
  bool same = FileSizeOf(file) == size && FileChecksum(file) == checksum;
  CloseFile(file);
  return same;
}
