/*
 * Maps the platform id and version to a single class bit, and a failed query or unknown platform
 * gives kOsWin95.
 */
#include "startup/os_class.h"

#include "platform/types.h"

uint32_t OsClassOf(bool known, uint32_t platformId, uint32_t major, uint32_t minor) {
  if (!known) return kOsWin95;
  if (platformId == plat::kPlatformWindows) {
    if (major < 4 || (major == 4 && minor == 0)) return kOsWin95;
    // For example, 4.10 gives kOsWin98 and 4.90 falls through to kOsWinMe.
    if (major == 4 && minor < 90) return kOsWin98;
    return kOsWinMe;
  }
  if (platformId == plat::kPlatformNt) {
    if (major < 5) return kOsNt4;
    if (major == 5) return minor == 0 ? kOsWin2000 : kOsWinXp;
    return kOsVista;
  }
  return kOsWin95;
}
