/*
 * Stores a command under the system's run-once key, trying the machine root first and then the
 * user's, under the first name from the run-wide counter that has no value yet.
 */
#include "system/run_once.h"

#include "common/run_state.h"
#include "platform/registry.h"
#include "platform/types.h"
#include "system/registry_text.h"

namespace {
constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr uint32_t kNames = 100;
}  // namespace

RunOnceResult AddRunOnceCommand(const char* commandLine) {
  plat::RegistryKey key;
  if (plat::RegistryCreateKey(plat::RootKey(plat::kHkeyLocalMachine), kRunOnceKey, plat::kKeyAllAccess, &key, nullptr) != 0 &&
      plat::RegistryCreateKey(plat::RootKey(plat::kHkeyCurrentUser), kRunOnceKey, plat::kKeyAllAccess, &key, nullptr) != 0)
    return kRunOnceNoKey;
  RunOnceResult result = kRunOnceNamesTaken;
  // The counter advances past every name tried, taken or not, so a later call resumes after it and
  // never reuses a number.
  while (g_run.runOnceNumber < kNames) {
    uint32_t number = g_run.runOnceNumber++;
    char name[] = "DODarava000";
    // The number's three digits replace the zeros: 42 gives DODarava042.
    name[8] = static_cast<char>('0' + number / 100);
    name[9] = static_cast<char>('0' + number / 10 % 10);
    name[10] = static_cast<char>('0' + number % 10);
    // Only a name without a value is free: a value of any length is someone else's command.
    uint32_t size = 0;
    if (plat::RegistryQueryValue(key, name, nullptr, nullptr, &size) != plat::kErrorFileNotFound) continue;
    result = SetTextValue(key, name, commandLine) == 0 ? kRunOnceStored : kRunOnceNotStored;
    break;
  }
  plat::RegistryCloseKey(key);
  return result;
}
