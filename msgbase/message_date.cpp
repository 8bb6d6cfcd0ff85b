#include "msgbase/message_date.h"

#include <array>
#include <string>

#include "platform/ascii_case.h"

namespace msgbase {

const char* const kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

long daysFromCivil(int year, int month, int day) {
  // Howard Hinnant's algorithm: years counted from March, so the leap day is last.
  year -= month <= 2;
  // Subtracting 399 rounds negative years down: -1 falls in era -1, not 0.
  const long era = (year >= 0 ? year : year - 399) / 400;
  const long yearOfEra = year - era * 400;
  const long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // For 1 January 1970 the year is 1969, era 4, day of era 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + dayOfEra - 719468;
}

long dayOf(const std::tm& time) { return daysFromCivil(time.tm_year + 1900, time.tm_mon + 1, time.tm_mday); }

namespace {

// The first four words of a text: all that a date is read from. Kept in
// place, so that a purge reading every message's date allocates nothing.
struct FirstWords {
  std::array<std::string_view, 4> words;
  size_t count = 0;
  size_t size() const { return count; }
  std::string_view operator[](size_t i) const { return words[i]; }
};

FirstWords words(std::string_view text) {
  FirstWords out;
  size_t i = 0;
  while (i < text.size() && out.count < out.words.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.words[out.count++] = text.substr(start, i - start);
  }
  return out;
}

std::optional<int> number(std::string_view word) {
  // Four digits at most, so the value cannot overflow; a sign is refused as well.
  if (word.empty() || word.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::optional<int> month(std::string_view word) {
  for (int m = 0; m < 12; ++m)
    if (platform::equalIgnoringAsciiCase(word, kMonthAbbreviations[m])) return m + 1;
  return std::nullopt;
}

int fullYear(int year, size_t digits) {
  // Goes by the digits written: "94" is 1994, "05" is 2005, but "0094" stays 94.
  if (digits > 2) return year;
  return year >= 80 ? 1900 + year : 2000 + year;
}

int daysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<long> messageDay(std::string_view dateText) {
  const FirstWords w = words(dateText);
  // "DD Mmm YY ..." or "Www DD Mmm YY ...": the day is the first or the second word.
  for (size_t first = 0; first < 2 && first + 2 < w.size(); ++first) {
    auto day = number(w[first]);
    auto mon = month(w[first + 1]);
    auto year = number(w[first + 2]);
    if (!day || !mon || !year) continue;
    const int y = fullYear(*year, w[first + 2].size());
    if (*day < 1 || *day > daysInMonth(y, *mon)) return std::nullopt;
    return daysFromCivil(y, *mon, *day);
  }
  return std::nullopt;
}

}  // namespace msgbase
