#include "startup/installer_session.h"

#include "common/run_state.h"
#include "install/downloads.h"
#include "install/install_state.h"
#include "install/language_folder.h"
#include "install/prechecks.h"
#include "package/data_stream.h"
#include "package/settings.h"
#include "wizard/link_table.h"
#include "wizard/message_box.h"
#include "wizard/progress.h"
#include "wizard/wizard_state.h"

void ResetInstallerState() {
  ResetInstallState();  // the kept temporary names point into the package's file lists
  ResetDownloadState();  // so does the download list
  FreePackage();
  ResetRunState();
  ResetDataStream();
  ResetPrechecks();
  ResetWizard();
  ClearLinkTable();
  ResetProgress();
  UseWizardPort();
}

LoadError LoadInstallerPackage() {
  LoadError error = LoadPackage();
  if (error != kLoadOk && error != kLoadIncomplete) return error;
  LoadError folders = static_cast<LoadError>(ComputeLanguageFolders());
  if (folders != kLoadOk) {
    FreePackage();
    return folders;
  }
  ActivateLanguage(g_package.initialLanguage);  // an index beyond the languages keeps language 0
  return error;
}
