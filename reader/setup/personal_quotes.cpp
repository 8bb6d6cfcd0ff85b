/*
 * Searches, orders and edits a table of quotes held in memory, where free slots may lie between
 * occupied ones. Lookup and sorting fold names with the same ASCII upper-casing, and the area
 * toggle bounds the stored count before it touches the list.
 */
#include "reader/setup/personal_quotes.h"

#include <algorithm>

#include "platform/ascii_case.h"

namespace reader {

std::optional<size_t> findPersonalQuote(const std::vector<PersonalQuote>& table, std::string_view name) {
  if (name.empty()) return std::nullopt;
  const std::string wanted = platform::upperAscii(name);
  for (size_t slot = 0; slot < table.size(); ++slot)
    if (!table[slot].isFree() && platform::upperAscii(table[slot].personName.str()) == wanted) return slot;
  return std::nullopt;
}

std::optional<size_t> firstFreeSlot(const std::vector<PersonalQuote>& table) {
  for (size_t slot = 0; slot < table.size(); ++slot)
    if (table[slot].isFree()) return slot;
  return std::nullopt;
}

void sortPersonalQuotes(std::vector<PersonalQuote>& table) {
  std::stable_sort(table.begin(), table.end(), [](const PersonalQuote& a, const PersonalQuote& b) {
    const std::string left = platform::upperAscii(a.personName.str());
    const std::string right = platform::upperAscii(b.personName.str());
    // Bytes are compared as unsigned because char may be signed: a CP437 letter such as 0x85 would
    // otherwise sort before 'A'.
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](char x, char y) { return uint8_t(x) < uint8_t(y); });
  });
}

size_t quoteAreaCount(const PersonalQuote& quote) {
  // A stored count of 200 over a list of ten yields 10, so loops and iterators built on it stay
  // inside the array.
  return std::min<size_t>(quote.areaListLength, quote.areaList.size());
}

AreaToggle toggleQuoteArea(PersonalQuote& quote, int16_t area) {
  const size_t count = quoteAreaCount(quote);
  const auto end = quote.areaList.begin() + count;
  const auto found = std::find(quote.areaList.begin(), end, area);
  if (found != end) {
    // Taking 5 out of {3, 5, 7} moves 7 down and clears the last used entry, which leaves {3, 7,
    // 0} and a count of 2.
    std::copy(found + 1, end, found);
    *(end - 1) = 0;
    quote.areaListLength = uint8_t(count - 1);
    return AreaToggle::removed;
  }
  // Tested only after the search, so a full list can still give up an entry.
  if (count == quote.areaList.size()) return AreaToggle::listFull;
  quote.areaList[count] = area;
  quote.areaListLength = uint8_t(count + 1);
  return AreaToggle::added;
}

}  // namespace reader
