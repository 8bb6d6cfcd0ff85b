/*
 * Reads the local time from the C library and moves a time of day by counting in seconds.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {

TimeOfDay localTimeOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return {parts.tm_hour, parts.tm_min, parts.tm_sec};
}

TimeOfDay advanceTimeOfDay(TimeOfDay time, int seconds) {
  constexpr long kDay = 24L * 60 * 60;
  long total = (time.hours * 60L + time.minutes) * 60 + time.seconds + seconds;
  // % keeps the sign of its left side, so a day is added before the second %: -5 becomes 86395,
  // which is 23:59:55.
  total = ((total % kDay) + kDay) % kDay;
  return {static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60),
          static_cast<int>(total % 60)};
}

}  // namespace platform
