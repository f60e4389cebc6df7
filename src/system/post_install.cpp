#include "system/post_install.h"

#include "common/bytes.h"
#include "common/paths.h"
#include "common/run_state.h"
#include "install/downloads.h"
#include "install/install_loop.h"
#include "install/install_state.h"
#include "install/install_status.h"
#include "package/data_stream.h"
#include "package/format.h"
#include "package/settings.h"
#include "platform/files.h"
#include "system/file_edits.h"
#include "system/programs.h"
#include "system/shortcuts.h"
#include "system/system_lists.h"
#include "system/uninstall_log.h"

void DeletePendingFiles() {
  // Files kept for the next start of Windows (result 500) stay: the system moves them then.
  uint32_t i = 0;
  while (i < g_install.keptCount) {
    KeptFile& kept = g_install.kept[i];
    if (ReadU16(kept.entry + entry::kKind) != kResultDeferred) {
      ++i;
      continue;
    }
    plat::DeletePath(kept.name);
    ForgetKeptFile(kept.entry);  // moves the last kept file into this place
  }
}

bool FinishInstallation() {
  if (g_run.installStatus != 0 || !g_install.installing) DeletePendingFiles();
  else CompleteDeferredFiles();
  CloseDataStream();
  CloseDownloadConnection();
  if (g_run.installStatus == 0) {
    if (g_text.uninstallerPath[0]) WriteUninstallLog();
    else CreateShortcuts(plat::InvalidFile());
    if (!g_run.previewMode) {
      // The lists see the installation folder without its trailing backslash.
      char folder[sizeof g_text.installFolder];
      CopyText(folder, g_text.installFolder, sizeof folder);
      StripBackslash(g_text.installFolder);
      RecordInstallationFolder();
      ApplyIniList();
      ApplyRegistryList();
      ApplyFileEditList();
      CopyText(g_text.installFolder, folder, sizeof g_text.installFolder);
    }
    RunProgramsAt(kMomentAfterInstall, kRunAllKinds, true);
  }
  g_install.installing = false;
  return !g_run.previewMode;
}

namespace {

// Any entry of the active file list whose existing file could not be replaced.
bool AnyEntryDenied() {
  FileListWalk walk;
  BeginActiveFileList(&walk);
  FileEntry e;
  while (NextEntry(&walk, &e))
    if (EntryResult(e) == kResultDenied) return true;
  return false;
}

}  // namespace

void SettleInstallOutcome() {
  if (GetString(6, 9)[0]) g_run.restartState = kRestartNeeded;
  if (g_run.installStatus != 0) g_run.restartState = kRestartNone;
  if (g_run.installStatus == 0 && AnyEntryDenied()) g_run.installStatus = kStatusAccessDenied;
}

void AbortInstallation() {
  CloseDataStream();
  CloseDownloadConnection();
  DeletePendingFiles();
  g_install.installing = false;
}
