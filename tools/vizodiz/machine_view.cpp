// vizodiz info --machine: what the installer computes for a package on a given machine: each
// language's installation folder and where every file entry would be installed.
#include "machine_view.h"

#include <cstring>

#include "common/run_state.h"
#include "inspect_output.h"
#include "install/destinations.h"
#include "package/file_list.h"
#include "package/loader.h"
#include "package/settings.h"
#include "package_session.h"
#include "platform/sim/machine.h"
#include "startup/init_instance.h"
#include "startup/installer_session.h"

// The program file is placed on the machine, the installer state is reset, and InitInstance and
// the package loader run as they would there. For each language in turn, ActivateLanguage sets the
// texts, including g_text.installFolder. The language's file list is then walked entry by entry.
std::string DescribeOnMachine(const std::string& file, const std::string& machineFolder) {
  OpenOrCreateMachine(machineFolder);
  sim::Machine& m = sim::Current();
  m.programPath = PlaceProgramOnMachine(file, "");
  ResetInstallerState();
  std::string out = "on the machine " + machineFolder + " (Windows " + std::to_string(m.major) + "." +
                    std::to_string(m.minor) + ", " + std::to_string(m.bits) + "-bit), as " + m.programPath + "\n";
  // When InitInstance fails, nothing has been loaded yet, so the function returns without any
  // cleanup.
  if (!InitInstance(nullptr)) return out + "  another copy of this installer is running there\n";
  // The screen size comes from the machine before the package loads, as LoadPackageFile also does.
  g_startup.screenWidth = m.screenWidth;
  g_startup.screenHeight = m.screenHeight;
  LoadError error = LoadInstallerPackage();
  if (error != kLoadOk) {
    ExitInstance();
    FreePackage();
    return out + "  the installer does not load the package there: " + LoadErrorText(error) + "\n";
  }
  for (int l = 0; l < g_package.languageCount; ++l) {
    const LanguageBlock* language = ActivateLanguage(l);
    out += "  language " + std::to_string(l) + " (" + inspect::Plain(language->languageName ? language->languageName : "") +
           "): installation folder " + inspect::Plain(g_text.installFolder) + "\n";
    FileListWalk walk;
    BeginFileList(g_package.fileLists[l], &walk);
    FileEntry e;
    while (NextEntry(&walk, &e)) {
      // GetDestinationPath leaves the entry's destination in g_text.sharedPath, which is read
      // right away, before the next entry replaces it; its return value marks the file as in use.
      bool locked = GetDestinationPath(e);
      out += "    " + inspect::Plain(e.strings[0]) + "  ->  " + inspect::Plain(g_text.sharedPath);
      // An entry whose flags share no bit with the machine's OS class is still listed, with a
      // note.
      if (!(e.flags & g_startup.osClass)) out += "  (not for this Windows)";
      if (locked) out += "  (in use)";
      out += "\n";
    }
  }
  FreePackage();
  ExitInstance();
  return out;
}
