/*
 * Draws the framed box for one personal quote and edits its fields in place on the screen. Drawing
 * and editing share only the row and column constants, so the box has to be drawn first and the
 * two must agree on every position. Each edit works on a copy of the field and stores it in the
 * quote only when the input is accepted.
 */
#include "reader/setup/quote_entry_box.h"

#include <string>

#include "reader/setup/personal_quotes.h"
#include "reader/setup/quotes_menu_texts.h"
#include "reader/toolkit/edit_line.h"

namespace reader {
namespace {

using namespace quotes_menu_texts;

constexpr int kBoxColumn = 2;
constexpr int kBoxTop = 10;
// With a frame character on each side the box is 77 wide, so from column 2 it reaches column 78.
constexpr size_t kBoxInside = 75;
constexpr char kVertical = '\xB3';

// These must match the order in which drawQuoteEntryBox writes its rows, counted from kBoxTop; row
// 13 holds the preamble's label.
constexpr int kNameRow = 11, kQuoteStringRow = 12, kPreambleRow = 14, kAreasRow = 15;
// The frame at column 2 and a 16-character label fill columns 2 to 18. The name and quote string
// labels must therefore stay 16 wide in both languages.
constexpr int kFieldColumn = 19;
constexpr int kPreambleColumn = 4;
constexpr int kAreasColumn = 3;
constexpr int kNameLength = 35;
constexpr int kQuoteStringLength = 9;
constexpr int kPreambleLength = 72;

std::string frame(char left, char fill, char right) { return left + std::string(kBoxInside, fill) + right; }

// A framed row: `inside` cut or padded to the frame, so no field can break it.
std::string framedRow(std::string_view inside) {
  return kVertical + leftAligned(inside.substr(0, kBoxInside), kBoxInside) + kVertical;
}

// An empty list means the quote is not limited, so it reads as all areas. Entries 4 and 12 give
// the label followed by " 4 12".
std::string areasText(const SetupContext& ctx, const PersonalQuote& quote) {
  const size_t count = quoteAreaCount(quote);
  if (count == 0) return std::string(in(ctx, kAllAreas));
  std::string text(in(ctx, kAreasLabel));
  for (size_t i = 0; i < count; ++i) text += " " + std::to_string(quote.areaList[i]);
  return text;
}

// Only a result of 0 from editLine counts as accepted. Callers pass a local copy and drop it on
// false, so the quote stays unchanged whatever the editing left there.
bool editField(SetupContext& ctx, int column, int row, int maxLength, CaseMode mode, std::string& field) {
  useColours(ctx.screen, ColourEntry::K, ColourEntry::L);
  return editLine(ctx.screen, column, row, maxLength, field, mode, false) == 0;
}

}  // namespace

void drawQuoteEntryBox(SetupContext& ctx, const PersonalQuote& quote, bool withAreas) {
  ScreenContext& screen = ctx.screen;
  useColours(screen, ColourEntry::K, ColourEntry::L);
  int row = kBoxTop;
  writeGlyphs(screen, kBoxColumn, row++, frame('\xDA', '\xC4', '\xBF'));
  // The field is padded to 36, one column more than the longest name that can be typed; the quote
  // string gets 10 for 9 in the same way.
  writeGlyphs(screen, kBoxColumn, row++, framedRow(labelled(ctx, kNameLabel, leftAligned(quote.personName.str(), 36))));
  writeGlyphs(screen, kBoxColumn, row++,
              framedRow(labelled(ctx, kQuoteStringLabel, leftAligned(quote.quoteString.str(), 10))));
  writeGlyphs(screen, kBoxColumn, row++, framedRow(in(ctx, kPreambleLabel)));
  writeGlyphs(screen, kBoxColumn, row++, framedRow(" " + leftAligned(quote.preamble.str().substr(0, 73), 73)));
  if (withAreas) {
    // The empty framed row goes first and the areas are written over its inside, cut to 74
    // characters so that a long list can't reach the right frame.
    writeGlyphs(screen, kBoxColumn, row++, framedRow(""));
    writeGlyphs(screen, kAreasColumn, kAreasRow, areasText(ctx, quote).substr(0, kBoxInside - 1));
  }
  // The bottom edge lands on row 15, or on row 16 when the area row has moved it down.
  writeGlyphs(screen, kBoxColumn, row, frame('\xC0', '\xC4', '\xD9'));
}

bool editQuoteName(SetupContext& ctx, PersonalQuote& quote) {
  std::string name = quote.personName.str();
  if (!editField(ctx, kFieldColumn, kNameRow, kNameLength, CaseMode::wordCapitals, name)) return false;
  quote.personName.assign(name);
  return true;
}

bool editQuoteString(SetupContext& ctx, PersonalQuote& quote) {
  std::string text = quote.quoteString.str();
  if (!editField(ctx, kFieldColumn, kQuoteStringRow, kQuoteStringLength, CaseMode::asTyped, text)) return false;
  quote.quoteString.assign(text);
  return true;
}

bool editQuotePreamble(SetupContext& ctx, PersonalQuote& quote) {
  std::string text = quote.preamble.str();
  if (!editField(ctx, kPreambleColumn, kPreambleRow, kPreambleLength, CaseMode::asTyped, text)) return false;
  quote.preamble.assign(text);
  return true;
}

}  // namespace reader
