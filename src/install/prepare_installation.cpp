#include "install/prepare_installation.h"

#include "common/bytes.h"
#include "common/file_helpers.h"
#include "common/run_state.h"
#include "install/destinations.h"
#include "install/downloads.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "install/prechecks.h"
#include "install/version_rules.h"
#include "package/data_stream.h"
#include "package/package_state.h"
#include "system/previous_installation.h"

namespace {

// Flag bits an entry loses when it is not for the running Windows: it is then neither checked
// for use, registered, run nor offered by later steps.
constexpr uint32_t kFlagsOfOtherSystems =
    entry_flag::kCheckInUse | entry_flag::kScreenSaver | entry_flag::kSelfRegister | entry_flag::kRunBits;

void WriteFlags(FileEntry& e) {
  WriteU32(e.raw + entry::kFlags, e.flags);
}

// Lists an entry whose data must be downloaded and switches the download phase on: false when
// there is no memory for the list.
bool ListDownload(const FileEntry& e) {
  g_install.downloadPhase = true;
  return AddToDownloadList(e);
}

// The decisions made for every entry before the first file is written: false when memory for
// the download list runs out.
bool EntryPass() {
  ClearDownloadList();
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e)) {
    if ((e.flags & (entry_flag::kInSourceFolder | entry_flag::kFolderOnly)) || (e.kind & entry::kUninstallerEntry)) continue;
    if (!(e.flags & g_startup.osClass)) {
      e.flags &= ~kFlagsOfOtherSystems;
      WriteFlags(e);
      continue;
    }
    bool locked = GetDestinationPath(e);
    if (!g_text.sharedPath[0]) continue;
    // A font that is already there is not the product's: the uninstaller leaves it. This is
    // decided after an earlier installation was removed, whose fonts are gone by now.
    if (e.destination == kDestFonts && FileExists(g_text.sharedPath)) {
      e.flags |= entry_flag::kKeepOnUninstall;
      WriteFlags(e);
    }
    if ((e.flags & entry_flag::kOnlyIfAbsent) && FileExists(g_text.sharedPath)) continue;
    // A locked file that already is the entry's file: the loop finds it the same again.
    if (locked && e.checksum != 0 && FileMatches(g_text.sharedPath, e.size, e.checksum)) continue;
    if ((e.flags & (entry_flag::kCompareVersion | entry_flag::kCompareLanguage)) && KeepExistingByVersion(e)) {
      e.flags |= entry_flag::kOnlyIfAbsent;
      WriteFlags(e);
      continue;
    }
    if ((e.flags & entry_flag::kDownload) && !ListDownload(e)) return false;
    // A patch is applied to its base's content, which must be downloaded too when it is.
    FileEntry base;
    if ((e.kind & entry::kPatchEntry) && FindBaseEntry(e, &base) && (base.flags & entry_flag::kDownload) &&
        !ListDownload(base))
      return false;
  }
  if (g_download.count) RewindDownloadList();
  else g_install.downloadPhase = false;
  return true;
}

// The setup header's display flags ask for the installations of the other languages to be
// removed, and for the previous one of the active language when no other was removed.
void RemoveEarlierInstallations() {
  const Block& header = g_package.header.block;
  if (g_run.previewMode || !header.data || !RangeWithin(header.size, header::kDisplayFlags, 4)) return;
  const uint32_t flags = ReadU32(header.data + header::kDisplayFlags);
  bool removed = (flags & display_flag::kRemoveOtherLanguages) && RemoveOtherLanguages();
  if (!removed && (flags & display_flag::kRemovePrevious)) RemoveActiveLanguage();
}

}  // namespace

bool PrepareInstallation() {
  ResetInstallState();
  const Block& list = g_package.fileLists[g_run.activeLanguage];
  BeginFileList(list, &g_install.walk);
  g_install.entryCount = g_install.walk.left;
  g_run.installStatus = 0;
  g_stream.volumeNumber = 0;

  if (!CheckRequiredFile()) {
    SetInstallStatus(kStatusRequiredFile, nullptr);
    return false;
  }
  g_prechecks.requiredFilePassed = true;
  if (!g_prechecks.destinationPassed) {
    int32_t status = ValidateDestination();
    if (status != 0) {
      SetInstallStatus(status, g_text.installFolder);
      return false;
    }
    uint32_t space = CheckDiskSpace();
    if (space & kSpaceTooLittle) {
      SetInstallStatus(kStatusDiskSpace, nullptr);
      return false;
    }
    if (space & kSpaceFileInUse) {
      g_run.installStatus = kStatusFileInUse;  // the subject names the file
      return false;
    }
    g_prechecks.destinationPassed = true;
  }
  RemoveEarlierInstallations();
  if (!EntryPass()) {
    SetInstallStatus(kStatusOutOfMemory, nullptr);
    return false;
  }
  if (!OpenDataStream()) {
    SetInstallStatus(kStatusCannotOpen, g_text.packagePath);
    return false;
  }
  g_install.installing = true;
  return true;
}
