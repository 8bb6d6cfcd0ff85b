// The setup's table of personal quotes: finding, freeing, sorting, and the
// area list of one quote.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "reader/config/reader_config.h"

namespace reader {

// The first occupied slot whose name equals `name` without regard to case.
// An empty name names no slot: free slots are not quotes.
std::optional<size_t> findPersonalQuote(const std::vector<PersonalQuote>& table, std::string_view name);
std::optional<size_t> firstFreeSlot(const std::vector<PersonalQuote>& table);

// Sorts the slots by name without regard to case, so the free slots, whose
// names are empty, come first; equal names keep their order.
void sortPersonalQuotes(std::vector<PersonalQuote>& table);

// The areas a quote is limited to, as many as its count says and the list holds.
size_t quoteAreaCount(const PersonalQuote& quote);

enum class AreaToggle { added, removed, listFull };
// Takes `area` out of the quote's list when it is there (the later entries
// move down), else appends it while the list has room.
AreaToggle toggleQuoteArea(PersonalQuote& quote, int16_t area);

}  // namespace reader
