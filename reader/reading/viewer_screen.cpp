/*
 * Draws the viewer's screen for one ViewerPage: header, text and buttons, or a notice for an area
 * without messages. The position `p` decides how many header rows stand above the text and, from 0
 * up, which text line comes first. A full draw paints everything, while the two scroll functions
 * move the text already on screen and draw one new line. Drawing text also updates `atEnd`, which
 * the down buttons' colours depend on, so the buttons come after the text.
 */
#include "reader/reading/viewer_screen.h"

#include <algorithm>
#include <cstdlib>

#include "msgbase/shown_subject.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "reader/toolkit/message_box.h"
#include "reader/toolkit/screen_size.h"
#include "reader/reading/reading_texts.h"
#include "reader/reading/search_texts.h"
#include "reader/reading/viewer_buttons.h"

namespace reader {
namespace {

using platform::format;


constexpr std::string_view kEmptyAreaNotice = "* No messages in this area! *";
constexpr int kEmptyAreaRow = 2;

// The area field shows its text with a blank to spare.
constexpr int kAreaTextMargin = 1;

// Must match the TAB stops used when the line table is built, or lines would be drawn wider or
// narrower than they were wrapped.
constexpr int kTabWidth = 8;

// The text window: every column but the button column, from row 2 to the row
// above the button row.
int textRight(const ScreenContext& ctx) { return ctx.console.screenWidth() - 1; }
int lastTextRow(const ScreenContext& ctx) { return ctx.console.screenLength() - 1; }

// Cuts the text before the button column: on an 80-column screen, text at column 75 keeps five
// characters, and text starting past column 79 is not written.
void writeClipped(ScreenContext& ctx, int column, int row, std::string_view text) {
  const int room = textRight(ctx) - column + 1;
  if (room > 0) writeGlyphs(ctx, column, row, text.substr(0, size_t(room)));
}

ColourEntry headerColour(const ViewerPage& page) {
  if (page.deleted()) return ColourEntry::G;
  return page.toUser ? ColourEntry::C : ColourEntry::B;
}

std::string fromLine(const ScreenContext& ctx, const msgbase::FetchedMessage& m) {
  const std::string label(pick(ctx, texts::kFromLabel));
  if (!m.fromGateway.empty()) return label + format("%s (%s)", m.fromGateway.c_str(), m.fromName.c_str());
  return label + format("%s (%s)", m.fromName.c_str(), msgbase::formatAddress(m.fromAddress.address).c_str());
}

std::string toLine(const ScreenContext& ctx, const ViewerPage& page) {
  const msgbase::FetchedMessage& m = page.message;
  const std::string label(pick(ctx, texts::kToLabel));
  if (!page.netmail) return label + m.toName;
  if (!m.toGateway.empty()) return label + format("%s (%s)", m.toGateway.c_str(), m.toName.c_str());
  return label + format("%s (%s)", m.toName.c_str(), msgbase::formatAddress(m.toAddress.address).c_str());
}

// The picked text is itself the format string, so in every language it must take two strings,
// sender first and then recipient.
std::string fromToLine(const ScreenContext& ctx, const msgbase::FetchedMessage& m) {
  return format(std::string(pick(ctx, texts::kFromToLine)).c_str(), m.fromName.c_str(), m.toName.c_str());
}

void drawReplyLinks(ScreenContext& ctx, const ViewerPage& page) {
  if (page.replyTo == 0 && page.nextReply == 0) return;
  const ViewerReplyLinks links = viewerReplyLinks(ctx.console.screenWidth());
  writeClipped(ctx, links.labelColumn, kViewerLinkRow, "Repl:");
  if (page.replyTo != 0) writeClipped(ctx, links.replyTo.column, kViewerLinkRow, format("%6d<-", page.replyTo));
  if (page.nextReply != 0)
    writeClipped(ctx, links.nextReply.column, kViewerLinkRow, format("->%d", page.nextReply));
}

// "Stat: " and the words in the header colour, "Deleted " in its own colour
// and everything after it in the deleted-text colour.
void drawStatusLine(ScreenContext& ctx, const ViewerPage& page, int row) {
  int column = 1;
  // The column advances by the full length even if the text was cut, so whatever follows a word
  // that ran past the edge is dropped too.
  auto put = [&](std::string_view text) {
    writeClipped(ctx, column, row, text);
    column += int(text.size());
  };
  put("Stat: ");
  for (std::string_view word : messageFlagWords(page.message.attributes, page.message.status)) {
    if (word == kDeletedWord) {
      useColours(ctx, ColourEntry::H, ColourEntry::A);
      put(word);
      useColours(ctx, ColourEntry::G, ColourEntry::A);
    } else {
      put(word);
    }
  }
  if (!page.attachProblem.empty()) {
    useColours(ctx, ColourEntry::H, ColourEntry::A);
    put("-- not sent: " + page.attachProblem);
  }
}

// The header rows for the view position; returns the first text row.
int drawHeader(ScreenContext& ctx, const ViewerPage& page) {
  const msgbase::FetchedMessage& m = page.message;
  const int p = page.p;
  const int limit = lastTextRow(ctx);
  int row = 1;
  // A row is counted even when it lies below the window, so the result still tells where the text
  // would start.
  auto line = [&](const std::string& text) {
    if (row <= limit) writeClipped(ctx, 1, row, text);
    ++row;
  };
  useColours(ctx, headerColour(page), ColourEntry::A);
  // From 0 down to -3 each step adds one row: at 0 a combined line with the text from row 2, at -1
  // the subject too and the text from row 3, at -3 separate From and To lines, subject and blank,
  // and the text from row 5.
  if (p <= -3) {
    line(fromLine(ctx, m));
    line(toLine(ctx, page));
  } else {
    line(fromToLine(ctx, m));
  }
  if (p <= -1) line(std::string(pick(ctx, texts::kSubjectLabel)) + msgbase::shownSubject(m.toName, m.attributes, m.subject));
  if (p <= -4) {
    // From, To and Subject have filled rows 1 to 3, so the Date line is row 4, where clicks on the
    // links are looked up. Another header row above it would part the two.
    drawReplyLinks(ctx, page);
    line(std::string(pick(ctx, texts::kDateLabel)) + m.date);
  }
  if (p == kFullHeader) {
    if (row <= limit) drawStatusLine(ctx, page, row);
    ++row;
  }
  if (p <= -2) ++row;  // the empty row under the header
  return row;
}

// A text line in its colour at `row`, TABs expanded to the stops every eight
// columns, cut at the window's edge. The end marker draws nothing and tells
// that the end of the text is on screen.
void drawTextLine(ScreenContext& ctx, ViewerPage& page, size_t index, int row) {
  if (index >= page.lines.size()) return;
  if (page.lines.isEndMarker(index)) {
    page.atEnd = true;
    return;
  }
  const std::string_view line = page.lines.lines[index];
  const bool deleted = page.deleted();
  const ReaderConfig& config = ctx.config;
  // The kludge test comes first, so an angle in a kludge line does not make it a quote. In a
  // deleted message quotes lose their own colour, and kludge lines keep only the low three bits of
  // theirs, so 11 becomes 3.
  int foreground;
  if (isKludgeLine(line))
    foreground = deleted ? config.colour(ColourEntry::E) & 7 : config.colour(ColourEntry::E);
  else if (!deleted && isQuotedLine(line))
    foreground = config.colour(ColourEntry::F);
  else
    foreground = config.colour(deleted ? ColourEntry::G : ColourEntry::D);
  ctx.console.setColours(foreground, config.colour(ColourEntry::A));

  const int right = textRight(ctx);
  int column = 1;
  for (char c : line) {
    if (column > right) break;
    if (c == '\t') {
      // Columns count from 1, so the stops are 9, 17, 25: from column 10 the result is 9 / 8 * 8 +
      // 8 + 1 = 17. The limit of right + 1 keeps the blanks inside the window.
      const int stop = std::min((column - 1) / kTabWidth * kTabWidth + kTabWidth + 1, right + 1);
      writeBlanks(ctx, column, row, stop - column);
      column = stop;
    } else {
      writeGlyphs(ctx, column++, row, std::string_view(&c, 1));
    }
  }
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

void drawEdgeButtons(ScreenContext& ctx, Command one, Command other) {
  const int width = ctx.console.screenWidth();
  for (const ViewerEdgeButton& button : viewerEdgeButtons(width, ctx.console.screenLength())) {
    if (button.code != one && button.code != other) continue;
    for (size_t i = 0; i < button.glyphs.size(); ++i)
      writeGlyphs(ctx, width, button.firstRow + int(i), button.glyphs.substr(i, 1));
  }
}

void drawOffButton(ScreenContext& ctx) {
  useColours(ctx, ColourEntry::O, ColourEntry::N);
  drawEdgeButtons(ctx, Command::stop, Command::stop);
}

void drawUpButtons(ScreenContext& ctx, const ViewerPage& page) {
  useColours(ctx, page.p > kFullHeader ? ColourEntry::O : ColourEntry::Q,
             page.p > 0 ? ColourEntry::N : ColourEntry::P);
  drawEdgeButtons(ctx, Command::pageUp, Command::lineUp);
}

void drawDownButtons(ScreenContext& ctx, const ViewerPage& page) {
  if (page.atEnd)
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
  else
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  drawEdgeButtons(ctx, Command::lineDown, Command::pageDown);
}

void drawPageField(ScreenContext& ctx, const ViewerPage& page, ColourEntry text, ColourEntry background) {
  const int rows = ctx.console.screenLength();
  // The page item must stay first in the button row, as front() is taken for it.
  const ViewerRowButton field = viewerButtonRow(ctx.console.screenWidth()).front();
  useColours(ctx, text, background);
  centredField(ctx, field.column, rows, format("pg#%d", viewerPageNumber(page.p, rows)), field.width);
}

void useButtonColours(ScreenContext& ctx, bool usable) {
  if (usable)
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  else
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
}

void drawButtonRow(ScreenContext& ctx, const ViewerPage& page) {
  const int row = ctx.console.screenLength();
  const bool first = page.messageNumber == 0;
  const bool last = page.messageNumber == page.messageCount - 1;
  for (const ViewerRowButton& button : viewerButtonRow(ctx.console.screenWidth())) {
    const auto put = [&](bool usable, std::string_view text) {
      useButtonColours(ctx, usable);
      writeGlyphs(ctx, button.column, row, text);
    };
    switch (button.item) {
      case ViewerRowItem::page: drawPageField(ctx, page, ColourEntry::A, ColourEntry::D); break;
      case ViewerRowItem::area: {
        useButtonColours(ctx, true);
        std::string area = format("Area#%d:%s", page.area, page.areaDescription.c_str());
        // At 80 columns the field is 24 wide and keeps 23 characters; `Area#5:` takes seven of
        // them and leaves 16 for the description.
        area.resize(std::min(area.size(), size_t(button.width - kAreaTextMargin)));
        centredField(ctx, button.column, row, area, button.width);
        break;
      }
      case ViewerRowItem::first: put(!first, "<<<<"); break;
      case ViewerRowItem::previous: put(!first, " < "); break;
      case ViewerRowItem::message:
        useButtonColours(ctx, true);
        centredField(ctx, button.column, row, format("msg#%d/%d", page.messageNumber, page.messageCount),
                     button.width);
        break;
      case ViewerRowItem::next: put(!last, " > "); break;
      case ViewerRowItem::last: put(!last, ">>>>"); break;
      case ViewerRowItem::scan: put(true, " SCAN "); break;
      case ViewerRowItem::find: put(true, pick(ctx, texts::kFindButton)); break;
      case ViewerRowItem::help: put(true, pick(ctx, texts::kHelpButton)); break;
    }
  }
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

// Row `row` of the text window in the text colours, blank.
void clearTextRow(ScreenContext& ctx, int row) {
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  writeBlanks(ctx, 1, row, textRight(ctx));
}

}  // namespace

bool ViewerPage::deleted() const { return (message.status & msgbase::kStatusDeleted) != 0; }
bool ViewerPage::locked() const { return (message.status & msgbase::kStatusLocked) != 0; }

// With 25 rows a page is 24 positions: 0 to 23 give page 1 and 24 gives page 2. Header positions
// count by their distance from 0, so -3 gives page 1. The divisor is kept at 1 or more for a
// one-row screen.
int viewerPageNumber(int p, int rows) { return std::abs(p) / std::max(rows - 1, 1) + 1; }

void drawViewerScreen(ScreenContext& ctx, ViewerPage& page) {
  clearScreen(ctx);
  // drawTextLine sets this flag but does not clear it, so a fresh draw has to.
  page.atEnd = false;
  if (!page.hasMessage) {
    useColours(ctx, ColourEntry::K, ColourEntry::L);
    writeClipped(ctx, 1, kEmptyAreaRow, kEmptyAreaNotice);
    page.atEnd = true;
  } else {
    int row = drawHeader(ctx, page);
    for (size_t line = size_t(std::max(page.p, 0)); row <= lastTextRow(ctx) && !page.atEnd; ++line, ++row)
      drawTextLine(ctx, page, line, row);
  }
  drawViewerButtons(ctx, page);
}

void drawViewerButtons(ScreenContext& ctx, const ViewerPage& page) {
  drawOffButton(ctx);
  drawUpButtons(ctx, page);
  drawDownButtons(ctx, page);
  drawButtonRow(ctx, page);
}

void scrollViewerDown(ScreenContext& ctx, ViewerPage& page) {
  const int rows = ctx.console.screenLength();
  ctx.console.moveBlock(1, 3, textRight(ctx), rows - 1, 1, 2);
  // The move leaves the old line in the last row, and a shorter line or the end marker would not
  // cover it.
  clearTextRow(ctx, rows - 1);
  drawTextLine(ctx, page, size_t(page.p + rows - 3), rows - 1);
  drawUpButtons(ctx, page);
  drawDownButtons(ctx, page);
  drawPageField(ctx, page, ColourEntry::O, ColourEntry::N);
}

// Expects `p` already moved up by one and still 0 or more; below 0 the header needs more than row
// 1, and the whole screen has to be drawn.
void scrollViewerUp(ScreenContext& ctx, ViewerPage& page) {
  const int rows = ctx.console.screenLength();
  ctx.console.moveBlock(1, 2, textRight(ctx), rows - 2, 1, 3);
  clearTextRow(ctx, 2);
  // Only the new top line is drawn, so `atEnd` is worked out afterwards from the marker's index:
  // with 25 rows and the marker at 30, it is on screen in row 24 with `p` at 8, but no longer at
  // 7.
  drawTextLine(ctx, page, size_t(page.p), 2);
  // The last text row now shows line p + rows - 3.
  page.atEnd = page.lines.endMarker() <= size_t(page.p + rows - 3);
  drawUpButtons(ctx, page);
  drawDownButtons(ctx, page);
  drawPageField(ctx, page, ColourEntry::A, ColourEntry::D);
}

}  // namespace reader
