// Root key indexes of the package's registry texts: 0 HKEY_CLASSES_ROOT, 1 HKEY_CURRENT_USER,
// 2 HKEY_LOCAL_MACHINE, 3 HKEY_USERS, 4 HKEY_LOCAL_MACHINE with a per-user fallback; every
// other index (5 to 19 included, and 20 and above) names HKEY_CURRENT_USER. The indexes are
// format.h's rootkey.
#pragma once
#include <stdint.h>

uint32_t RootKeyOfIndex(int32_t index);
