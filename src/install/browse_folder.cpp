/*
 * Passes string (7, 1) as the title to the platform folder browser.
 */
#include "install/browse_folder.h"

#include "package/settings.h"
#include "platform/shell.h"

bool BrowseForFolder(plat::WindowHandle owner, char* path) {
  return plat::BrowseForFolderDialog(owner, GetString(7, 1), path);
}
