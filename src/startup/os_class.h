// The class of the running Windows version: exactly one bit of 0x2000 ... 0x80000.
#pragma once
#include <stdint.h>

constexpr uint32_t kOsWin95 = 0x2000;     // 9x family 4.0 (and anything unknown)
constexpr uint32_t kOsWin98 = 0x4000;     // 9x family 4.1 to 4.89
constexpr uint32_t kOsWinMe = 0x8000;     // 9x family 4.90 and later
constexpr uint32_t kOsNt4 = 0x10000;      // NT family before 5
constexpr uint32_t kOsWin2000 = 0x20000;  // NT 5.0
constexpr uint32_t kOsWinXp = 0x40000;    // NT 5.1 and 5.2
constexpr uint32_t kOsVista = 0x80000;    // NT 6 and later

// known is false when the version query failed.
uint32_t OsClassOf(bool known, uint32_t platformId, uint32_t major, uint32_t minor);
