/*
 * Runs the quotes menu: it draws the current settings, reads one key, carries out the action and
 * starts again until M returns to the caller. The actions change the configuration and the quote
 * table in the shared context, and nothing is written to the file here. Personal quotes are
 * reached through the lookup, sorting and area functions and shown in the entry box. Actions that
 * switch to the dialog colours put the startup colours back before the menu is drawn again.
 */
#include <string>

#include "reader/setup/personal_quotes.h"
#include "reader/setup/quote_entry_box.h"
#include "reader/setup/quotes_menu_texts.h"
#include "reader/setup/setup_menus.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

using namespace quotes_menu_texts;

constexpr int kPreambleLength = 119;
constexpr int kQuoteStringLength = 9;
// The intro label takes 7 columns, so 7 + 66 gives the 73 passed for the box in editTemplate.
constexpr int kTemplateLength = 66;
constexpr int kNameLength = 35;
constexpr int kQuestionRow = 18;
// Lines of quotes on one page of the list before it waits for a key.
constexpr int kListPageLines = 20;

void drawMenu(SetupContext& ctx) {
  const ReaderConfig& c = ctx.config;
  clearMenuScreen(ctx);
  writeLine(ctx, in(ctx, kGeneralTitle));
  writeLine(ctx, labelled(ctx, kPreamble, c.quotePreamble.str()));
  writeLine(ctx, labelled(ctx, kQuoteString, c.quoteString.str()));
  // The two placeholder texts carry their own line ends, so they go through write; writeLine would
  // add another.
  ctx.console.write(in(ctx, kPlaceholders1));
  ctx.console.write(in(ctx, kPlaceholders2));
  writeLine(ctx, in(ctx, kPersonalTitle));
  writeLine(ctx, in(ctx, kListLine));
  writeLine(ctx, in(ctx, kAddLine));
  writeLine(ctx, in(ctx, kChangeLine));
  writeLine(ctx, "");
  writeLine(ctx, labelled(ctx, kTemplate, c.newMessageTemplate.str()));
  // YES or NO is padded to three columns so that the [M] after it keeps its place whichever is
  // shown.
  writeLine(ctx, labelled(ctx, kKludgesBefore, leftAligned(in(ctx, c.quoteKludges ? kKludgesYes : kKludgesNo), 3)) +
                     std::string(in(ctx, kKludgesAfter)));
  ctx.console.write(in(ctx, kSelect));
}

void pressAnyKey(SetupContext& ctx) {
  ctx.console.write(in(ctx, kPressAnyKey));
  waitKeyOrClick(ctx.screen);
}

void listQuotes(SetupContext& ctx) {
  clearMenuScreen(ctx);
  int lines = 0;
  for (const PersonalQuote& quote : ctx.quotes) {
    if (quote.isFree()) continue;
    writeLine(ctx, labelled(ctx, kListFor, quote.personName.str()));
    writeLine(ctx, labelled(ctx, kListPreamble, quote.preamble.str()));
    writeLine(ctx, labelled(ctx, kListMargin, quote.quoteString.str()));
    lines += 3;
    // Checked after a whole quote, so none is split between pages. At three lines each, six quotes
    // give 18 and go on, while the seventh gives 21 and waits.
    if (lines > kListPageLines) {
      pressAnyKey(ctx);
      clearMenuScreen(ctx);
      lines = 0;
    }
  }
  pressAnyKey(ctx);
}

void editTemplate(SetupContext& ctx) {
  messageBoxCentre(ctx.screen, in(ctx, kIntro), 73);
  std::string text = ctx.config.newMessageTemplate.str();
  // Input starts where the message box left the cursor, so nothing may be written between the two
  // calls.
  if (editLine(ctx.screen, ctx.console.whereX(), ctx.console.whereY(), kTemplateLength, text, CaseMode::asTyped,
               false) == 0)
    ctx.config.newMessageTemplate.assign(text);
  useStartupColours(ctx);
}

// A new quote in the first free slot; Esc at the name, or no name, leaves the
// slot free. The quote starts empty whatever a freed slot held before, so an
// old area list cannot limit it unseen.
void addQuote(SetupContext& ctx) {
  // Looked up before anything is drawn, so a full table is refused before the user types a name.
  const std::optional<size_t> slot = firstFreeSlot(ctx.quotes);
  if (!slot) {
    notice(ctx, in(ctx, kListFull), 34, true);
    return;
  }
  PersonalQuote quote;
  drawQuoteEntryBox(ctx, quote, false);
  if (!editQuoteName(ctx, quote) || quote.isFree()) {
    useStartupColours(ctx);
    return;
  }
  // The results are ignored on purpose of the flow: once a name is given, Esc in either field
  // leaves that field empty and the quote is still added.
  editQuoteString(ctx, quote);
  editQuotePreamble(ctx, quote);
  ctx.quotes[*slot] = quote;
  useStartupColours(ctx);
}

// One prompt serves both ways: entering an area already in the list takes it out, so typing 5
// twice restores the set.
void changeAreas(SetupContext& ctx, PersonalQuote& quote) {
  const int16_t area = asInt16(promptNumber(ctx, kAreaPrompt));
  if (toggleQuoteArea(quote, area) == AreaToggle::listFull) notice(ctx, in(ctx, kTooManyAreas), 50, true);
}

void changeQuote(SetupContext& ctx) {
  const std::optional<size_t> slot = findPersonalQuote(ctx.quotes, promptLine(ctx, kChangePrompt, kNameLength));
  if (!slot) {
    notice(ctx, in(ctx, kChangeNotFound), 30, true);
    return;
  }
  // A reference into the table, so an accepted edit takes effect at once without a later store.
  PersonalQuote& quote = ctx.quotes[*slot];
  drawQuoteEntryBox(ctx, quote, true);
  useColours(ctx.screen, ColourEntry::T, ColourEntry::A);
  ctx.console.gotoXY(1, kQuestionRow);
  ctx.console.write(in(ctx, kWhatToChange));
  // The name is shown but can't be changed here. Any key other than these three sounds the bell
  // and ends the action with the quote as it was.
  switch (readMenuKey(ctx, true)) {
    case 'P':
      editQuotePreamble(ctx, quote);
      break;
    case 'M':
      editQuoteString(ctx, quote);
      break;
    case 'A':
      changeAreas(ctx, quote);
      break;
    default:
      writeBell(ctx);
      break;
  }
  useStartupColours(ctx);
}

void removeQuote(SetupContext& ctx) {
  const std::optional<size_t> slot = findPersonalQuote(ctx.quotes, promptLine(ctx, kRemovePrompt, kNameLength));
  // The whole slot is reset, so preamble and areas go along with the name. The other slots don't
  // move, and the gap can be filled by the next addition.
  if (slot)
    ctx.quotes[*slot] = PersonalQuote{};
  else
    notice(ctx, in(ctx, kRemoveNotFound), 34, false);
}

}  // namespace

void runQuotesMenu(SetupContext& ctx) {
  ReaderConfig& c = ctx.config;
  for (;;) {
    drawMenu(ctx);
    const int key = readMenuKey(ctx, true);
    // Leaves the selection line, so that output written at the cursor doesn't run on from it.
    ctx.console.write("\r\n");
    switch (key) {
      case 'Q':
        c.quotePreamble.assign(promptLine(ctx, kPreamblePrompt, kPreambleLength));
        break;
      case 'U':
        c.quoteString.assign(promptLine(ctx, kQuoteStringPrompt, kQuoteStringLength));
        break;
      case 'K':
        // Any nonzero value counts as on and becomes 0; 0 becomes 1.
        c.quoteKludges = c.quoteKludges ? 0 : 1;
        break;
      case 'T':
        editTemplate(ctx);
        break;
      case 'A':
        addQuote(ctx);
        break;
      case 'C':
        changeQuote(ctx);
        break;
      case 'R':
        removeQuote(ctx);
        break;
      case 'L':
        listQuotes(ctx);
        break;
      case 'S':
        messageBoxCentre(ctx.screen, in(ctx, kSorting), 10);
        // Free slots come to the front, so a quote added afterwards lands before the sorted names
        // until the next sort.
        sortPersonalQuotes(ctx.quotes);
        useStartupColours(ctx);
        break;
      case 'M':
        return;
      default:
        writeBell(ctx);
        break;
    }
  }
}

}  // namespace reader
