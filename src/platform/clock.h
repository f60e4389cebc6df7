// The local date and time.
#pragma once
#include "platform/types.h"

namespace plat {

// SYSTEMTIME's fields, as GetLocalTime fills them.
struct LocalTime {
  uint16_t year;
  uint16_t month;
  uint16_t dayOfWeek;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;
};

void GetLocalTimeNow(LocalTime* time);

}  // namespace plat
