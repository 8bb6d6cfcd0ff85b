// The date text of a stored message, as a day that can be counted.
//
// The writer stores "07 Mar 94  14:03:59"; mail tossed in from other systems
// carries what their software wrote, which is that form or the one with the
// day of the week first ("Mon  7 Mar 94 14:03"). Two-digit years from 80 on
// are 1980 to 1999, those below 80 are 2000 to 2079.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

namespace msgbase {

// The English month abbreviations, "Jan" to "Dec", in every date this system writes.
extern const char* const kMonthAbbreviations[12];

// Days since 1 January 1970 of a calendar date (year, month 1 to 12, day).
long daysFromCivil(int year, int month, int day);

// The day of a message's date text, or nothing when the text is not a date.
std::optional<long> messageDay(std::string_view dateText);

// The day of a local time.
long dayOf(const std::tm& time);

}  // namespace msgbase
