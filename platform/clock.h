// The time of day, as the clock in the corner of the screen shows it.
#pragma once

namespace platform {

struct TimeOfDay {
  int hours = 0;    // 0-23
  int minutes = 0;  // 0-59
  int seconds = 0;  // 0-59

  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// The local time of this machine.
TimeOfDay localTimeOfDay();

// `time` moved on by `seconds` (which may be negative), wrapping at midnight.
TimeOfDay advanceTimeOfDay(TimeOfDay time, int seconds);

}  // namespace platform
