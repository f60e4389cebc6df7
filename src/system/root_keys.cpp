#include "system/root_keys.h"

#include "platform/registry.h"

uint32_t RootKeyOfIndex(int32_t index) {
  switch (index) {
    case 0: return plat::kHkeyClassesRoot;
    case 2:
    case kRootIndexMachineOrUser: return plat::kHkeyLocalMachine;
    case 3: return plat::kHkeyUsers;
    default: return plat::kHkeyCurrentUser;
  }
}
