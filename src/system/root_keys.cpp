/*
 * Maps a root key index of the registry texts to the platform's root key.
 */
#include "system/root_keys.h"

#include "package/format.h"
#include "platform/registry.h"

uint32_t RootKeyOfIndex(int32_t index) {
  switch (index) {
    case rootkey::kIndexClassesRoot: return plat::kHkeyClassesRoot;
    case rootkey::kIndexLocalMachine:
    // Index 4 shares the machine root; no fallback is chosen here.
    case rootkey::kIndexMachineOrUser: return plat::kHkeyLocalMachine;
    case rootkey::kIndexUsers: return plat::kHkeyUsers;
    default: return plat::kHkeyCurrentUser;
  }
}
