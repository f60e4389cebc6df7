/*
 * Fills the portable LocalTime with the local wall-clock time from GetLocalTime, copying each
 * SYSTEMTIME field across unchanged.
 */
#include <windows.h>

#include "platform/clock.h"

namespace plat {

void GetLocalTimeNow(LocalTime* time) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  time->year = t.wYear;
  time->month = t.wMonth;
  time->dayOfWeek = t.wDayOfWeek;
  time->day = t.wDay;
  time->hour = t.wHour;
  time->minute = t.wMinute;
  time->second = t.wSecond;
  time->milliseconds = t.wMilliseconds;
}

}  // namespace plat
