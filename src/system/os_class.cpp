/*
 * Turns the system's version query into one OS class bit and stores it in the start-up state with
 * the NT-family flags. A failed query counts as Windows 95.
 */
#include "system/os_class.h"

#include <string.h>

#include "common/run_state.h"
#include "platform/system.h"
#include "platform/types.h"

uint32_t OsClassOf(bool known, uint32_t platformId, uint32_t major, uint32_t minor) {
  if (!known) return os_class::kWin95;
  if (platformId == plat::kPlatformWindows) {
    // On the Windows platform, 4.0 and older are Windows 95, 4.10 is Windows 98, and 4.90 and
    // above are Windows Me.
    if (major < 4 || (major == 4 && minor == 0)) return os_class::kWin95;
    if (major == 4 && minor < 90) return os_class::kWin98;
    return os_class::kWinMe;
  }
  if (platformId == plat::kPlatformNt) {
    if (major < 5) return os_class::kNt4;
    // On NT, 5.0 is Windows 2000, while 5.1 and 5.2 both count as Windows XP.
    if (major == 5) return minor == 0 ? os_class::kWin2000 : os_class::kWinXp;
    return os_class::kVista;
  }
  return os_class::kWin95;
}

void ClassifyWindows() {
  plat::OsVersion v;
  memset(&v, 0, sizeof v);
  bool known = plat::QueryOsVersion(&v);
  g_startup.osClass = OsClassOf(known, v.platformId, v.major, v.minor);
  g_startup.ntFamily = known && v.platformId == plat::kPlatformNt;
  g_startup.nt4 = g_startup.ntFamily && v.major == 4;
  g_startup.newerWindows = g_startup.ntFamily && v.major > 5;
}
