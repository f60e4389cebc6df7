#include "startup/installer_session.h"

#include "common/paths.h"
#include "common/run_state.h"
#include "install/downloads.h"
#include "install/install_log.h"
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
  CloseInstallLog();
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
  // A folder given with /D= is every language's folder.
  if (g_text.givenFolder[0])
    for (int i = 0; i < g_package.languageCount; ++i)
      if (g_package.languageFolders[i]) CopyText(g_package.languageFolders[i], g_text.givenFolder, plat::kMaxPath);
  // The language given with /L= (from 1), else the package's; an index beyond the languages
  // keeps language 0.
  ActivateLanguage(g_options.language ? static_cast<int>(g_options.language) - 1 : g_package.initialLanguage);
  return error;
}
