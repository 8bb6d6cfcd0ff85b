// The framed box in which a personal quote is entered or changed.
#pragma once

#include "reader/config/reader_config.h"
#include "reader/setup/setup_console.h"

namespace reader {

// The box at rows 10 to 15 in the dialog colours, with the quote's name, quote
// string and preamble; `withAreas` adds a row with its area list and the box
// ends at row 16. The dialog colours stay for the input lines.
void drawQuoteEntryBox(SetupContext& ctx, const PersonalQuote& quote, bool withAreas);

// The three fields of the box, edited in place; false when Esc left the
// field as it was.
bool editQuoteName(SetupContext& ctx, PersonalQuote& quote);
bool editQuoteString(SetupContext& ctx, PersonalQuote& quote);
bool editQuotePreamble(SetupContext& ctx, PersonalQuote& quote);

}  // namespace reader
