/*
 * InitInstance hashes the program's own path and compares it with the hash answered by any running
 * window of the installer class. If they match, that copy is brought forward and 0 is returned.
 * Otherwise it records the instance, classifies windows, starts OLE, looks up
 * SetThemeAppProperties, initialises the common controls and loads a rich edit library.
 * ExitInstance removes the download folder and releases each of these, clearing every handle and
 * flag so that a repeated call frees nothing twice.
 */
#include "startup/init_instance.h"

#include <string.h>

#include "common/checksum.h"
#include "common/run_state.h"
#include "install/downloads.h"
#include "platform/system.h"
#include "system/os_class.h"

// Another copy answers the path-hash query with its own hash: when it is ours, the same file
// is already running and is brought to the front.
static bool SameInstallerRunning() {
  plat::WindowHandle window = plat::FindWindowOfClass(VIZODIZ_WINDOW_CLASS);
  if (!window) return false;
  // The reply is cut to 32 bits before it is compared, and no window of the class means no running
  // copy.
  uint32_t answer = static_cast<uint32_t>(plat::SendMessageTo(window, kPathHashQuery, 1, 2));
  if (answer != g_startup.pathHash) return false;
  plat::WindowHandle popup = plat::LastActivePopupOf(window);
  plat::BringToTop(window);
  if (plat::WindowIsIconic(window)) plat::ShowWindowAs(window, plat::kSwRestore);
  if (popup && popup != window) plat::BringToTop(popup);
  return true;
}

int InitInstance(plat::InstanceHandle instance) {
  plat::StartPlatform();
  uint32_t n = plat::ModulePath(g_text.setupProgramPath, sizeof g_text.setupProgramPath);
  g_startup.pathHash = RotateAddChecksum(0, g_text.setupProgramPath, n);
  if (SameInstallerRunning()) {
    memset(g_text.setupProgramPath, 0, sizeof g_text.setupProgramPath);
    return 0;
  }
  // -1 marks no active language, so the first ActivateLanguage copies no previous folder back.
  g_run.activeLanguage = -1;
  g_startup.instance = instance;
  ClassifyWindows();

  g_startup.oleStarted = plat::OleStart();
  g_startup.themeLibrary = plat::LoadSystemLibrary("uxtheme.dll");
  if (g_startup.themeLibrary) {
    g_startup.setThemeAppProperties = reinterpret_cast<void(VZ_WINAPI*)(uint32_t)>(
        plat::LibraryFunction(g_startup.themeLibrary, "SetThemeAppProperties"));
  }
  plat::InitCommonControlsOnce();

  g_startup.richEditLibrary = plat::LoadSystemLibrary("RICHED20.DLL");
  // richEdit2 records whether RICHED20 loaded; otherwise RICHED32 is tried, and richEditLibrary
  // may still end up null.
  g_startup.richEdit2 = g_startup.richEditLibrary != nullptr;
  if (!g_startup.richEdit2) g_startup.richEditLibrary = plat::LoadSystemLibrary("RICHED32.DLL");
  return 1;
}

void ExitInstance() {
  RemoveDownloadFolder();
  if (g_startup.richEditLibrary) plat::FreeSystemLibrary(g_startup.richEditLibrary);
  g_startup.richEditLibrary = nullptr;
  if (g_startup.themeLibrary) plat::FreeSystemLibrary(g_startup.themeLibrary);
  g_startup.themeLibrary = nullptr;
  g_startup.setThemeAppProperties = nullptr;
  if (g_startup.oleStarted) plat::OleStop();
  g_startup.oleStarted = false;
}
