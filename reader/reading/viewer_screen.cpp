#include "reader/reading/viewer_screen.h"

#include <algorithm>
#include <cstdlib>

#include "msgbase/robot_subject.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "reader/toolkit/message_box.h"
#include "reader/toolkit/screen_size.h"
#include "reader/reading/reading_texts.h"
#include "reader/reading/search_texts.h"
#include "reader/reading/viewer_commands.h"

namespace reader {
namespace {

using platform::format;


constexpr std::string_view kEmptyAreaNotice = "* No messages in this area! *";
constexpr int kEmptyAreaRow = 2;

// Reply links on the Date line, at these columns of an 80-column screen; a
// wider screen keeps them as far from its right edge.
constexpr int kLinkRow = 4;
constexpr int kReplLabelColumn = 58;
constexpr int kReplyToColumn = 63;
constexpr int kNextReplyColumn = 72;

// Button row, at these columns of an 80-column screen; on a wider one the area
// field takes the extra columns and everything after it moves right.
constexpr int kPageColumn = 1;
constexpr int kPageWidth = 6;
constexpr int kAreaColumn = 8;
constexpr int kAreaWidth = 24;
constexpr size_t kAreaTextMax = 23;
constexpr int kFirstColumn = 33;
constexpr int kPreviousColumn = 38;
constexpr int kMessageColumn = 42;
constexpr int kMessageWidth = 15;
constexpr int kNextColumn = 58;
constexpr int kLastColumn = 62;
constexpr int kScanColumn = 67;
constexpr int kHelpColumn = 74;

constexpr int kTabWidth = 8;

// The text window: every column but the button column, from row 2 to the row
// above the button row.
int textRight(const ScreenContext& ctx) { return ctx.console.screenWidth() - 1; }
int lastTextRow(const ScreenContext& ctx) { return ctx.console.screenLength() - 1; }

int extraColumnsOf(const ScreenContext& ctx) { return extraColumns(ctx.console.screenWidth()); }

void writeClipped(ScreenContext& ctx, int column, int row, std::string_view text) {
  const int room = textRight(ctx) - column + 1;
  if (room > 0) writeGlyphs(ctx, column, row, text.substr(0, size_t(room)));
}

ColourEntry headerColour(const ViewerPage& page) {
  if (page.deleted()) return ColourEntry::G;
  return page.toUser ? ColourEntry::C : ColourEntry::B;
}

std::string addressText(const msgbase::NetAddress& a) { return msgbase::formatAddress(a); }

std::string fromLine(const ScreenContext& ctx, const msgbase::FetchedMessage& m) {
  const std::string label(pick(ctx, texts::kFromLabel));
  if (!m.fromGateway.empty()) return label + format("%s (%s)", m.fromGateway.c_str(), m.fromName.c_str());
  return label + format("%s (%s)", m.fromName.c_str(), addressText(m.fromAddress.address).c_str());
}

std::string toLine(const ScreenContext& ctx, const ViewerPage& page) {
  const msgbase::FetchedMessage& m = page.message;
  const std::string label(pick(ctx, texts::kToLabel));
  if (!page.netmail) return label + m.toName;
  if (!m.toGateway.empty()) return label + format("%s (%s)", m.toGateway.c_str(), m.toName.c_str());
  return label + format("%s (%s)", m.toName.c_str(), addressText(m.toAddress.address).c_str());
}

std::string fromToLine(const ScreenContext& ctx, const msgbase::FetchedMessage& m) {
  return format(std::string(pick(ctx, texts::kFromToLine)).c_str(), m.fromName.c_str(), m.toName.c_str());
}

void drawReplyLinks(ScreenContext& ctx, const ViewerPage& page) {
  if (page.replyTo == 0 && page.nextReply == 0) return;
  const int extra = extraColumnsOf(ctx);
  writeClipped(ctx, kReplLabelColumn + extra, kLinkRow, "Repl:");
  if (page.replyTo != 0) writeClipped(ctx, kReplyToColumn + extra, kLinkRow, format("%6d<-", page.replyTo));
  if (page.nextReply != 0) writeClipped(ctx, kNextReplyColumn + extra, kLinkRow, format("->%d", page.nextReply));
}

// "Stat: " and the words in the header colour, "Deleted " in its own colour
// and everything after it in the deleted-text colour.
void drawStatusLine(ScreenContext& ctx, const ViewerPage& page, int row) {
  int column = 1;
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
}

// The header rows for the view position; returns the first text row.
int drawHeader(ScreenContext& ctx, const ViewerPage& page) {
  const msgbase::FetchedMessage& m = page.message;
  const int p = page.p;
  const int limit = lastTextRow(ctx);
  int row = 1;
  auto line = [&](const std::string& text) {
    if (row <= limit) writeClipped(ctx, 1, row, text);
    ++row;
  };
  useColours(ctx, headerColour(page), ColourEntry::A);
  if (p <= -3) {
    line(fromLine(ctx, m));
    line(toLine(ctx, page));
  } else {
    line(fromToLine(ctx, m));
  }
  if (p <= -1) line(std::string(pick(ctx, texts::kSubjectLabel)) + msgbase::shownSubject(m.toName, m.subject));
  if (p <= -4) {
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
      const int stop = std::min((column - 1) / kTabWidth * kTabWidth + kTabWidth + 1, right + 1);
      writeBlanks(ctx, column, row, stop - column);
      column = stop;
    } else {
      writeGlyphs(ctx, column++, row, std::string_view(&c, 1));
    }
  }
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

void writeEdgeCell(ScreenContext& ctx, int row, char glyph) {
  writeGlyphs(ctx, ctx.console.screenWidth(), row, std::string_view(&glyph, 1));
}

void drawOffButton(ScreenContext& ctx) {
  useColours(ctx, ColourEntry::O, ColourEntry::N);
  writeEdgeCell(ctx, 1, 'O');
  writeEdgeCell(ctx, 2, 'F');
  writeEdgeCell(ctx, 3, 'F');
}

void drawUpButtons(ScreenContext& ctx, const ViewerPage& page) {
  const int rows = ctx.console.screenLength();
  useColours(ctx, page.p > kFullHeader ? ColourEntry::O : ColourEntry::Q,
             page.p > 0 ? ColourEntry::N : ColourEntry::P);
  for (int row = rows - 16; row <= rows - 14; ++row) writeEdgeCell(ctx, row, '^');
  writeEdgeCell(ctx, rows - 12, ' ');
  writeEdgeCell(ctx, rows - 11, '^');
  writeEdgeCell(ctx, rows - 10, ' ');
}

void drawDownButtons(ScreenContext& ctx, const ViewerPage& page) {
  const int rows = ctx.console.screenLength();
  if (page.atEnd)
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
  else
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  writeEdgeCell(ctx, rows - 8, ' ');
  writeEdgeCell(ctx, rows - 7, 'v');
  writeEdgeCell(ctx, rows - 6, ' ');
  for (int row = rows - 4; row <= rows - 2; ++row) writeEdgeCell(ctx, row, 'v');
}

void drawPageField(ScreenContext& ctx, const ViewerPage& page, ColourEntry text, ColourEntry background) {
  const int rows = ctx.console.screenLength();
  useColours(ctx, text, background);
  centredField(ctx, kPageColumn, rows, format("pg#%d", viewerPageNumber(page.p, rows)), kPageWidth);
}

void useButtonColours(ScreenContext& ctx, bool usable) {
  if (usable)
    useColours(ctx, ColourEntry::O, ColourEntry::N);
  else
    useColours(ctx, ColourEntry::Q, ColourEntry::P);
}

void drawButtonRow(ScreenContext& ctx, const ViewerPage& page) {
  const int row = ctx.console.screenLength();
  drawPageField(ctx, page, ColourEntry::A, ColourEntry::D);

  const int width = ctx.console.screenWidth();
  const int extra = viewerAreaExtra(width);
  useButtonColours(ctx, true);
  std::string area = format("Area#%d:%s", page.area, page.areaDescription.c_str());
  area.resize(std::min(area.size(), kAreaTextMax + size_t(extra)));
  centredField(ctx, kAreaColumn, row, area, kAreaWidth + extra);

  const bool first = page.messageNumber == 0;
  useButtonColours(ctx, !first);
  writeGlyphs(ctx, kFirstColumn + extra, row, "<<<<");
  writeGlyphs(ctx, kPreviousColumn + extra, row, " < ");

  useButtonColours(ctx, true);
  centredField(ctx, kMessageColumn + extra, row, format("msg#%d/%d", page.messageNumber, page.messageCount),
               kMessageWidth);

  const bool last = page.messageNumber == page.messageCount - 1;
  useButtonColours(ctx, !last);
  writeGlyphs(ctx, kNextColumn + extra, row, " > ");
  writeGlyphs(ctx, kLastColumn + extra, row, ">>>>");

  useButtonColours(ctx, true);
  writeGlyphs(ctx, kScanColumn + extra, row, " SCAN ");
  int helpColumn = kHelpColumn + extra;
  if (viewerShowsFindButton(width)) {
    writeGlyphs(ctx, helpColumn, row, pick(ctx, texts::kFindButton));
    helpColumn += kViewerFindButtonWidth;
  }
  writeGlyphs(ctx, helpColumn, row, pick(ctx, texts::kHelpButton));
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

int viewerPageNumber(int p, int rows) { return std::abs(p) / std::max(rows - 1, 1) + 1; }

void drawViewerScreen(ScreenContext& ctx, ViewerPage& page) {
  clearScreen(ctx);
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
  clearTextRow(ctx, rows - 1);
  drawTextLine(ctx, page, size_t(page.p + rows - 3), rows - 1);
  drawUpButtons(ctx, page);
  drawDownButtons(ctx, page);
  drawPageField(ctx, page, ColourEntry::O, ColourEntry::N);
}

void scrollViewerUp(ScreenContext& ctx, ViewerPage& page) {
  const int rows = ctx.console.screenLength();
  ctx.console.moveBlock(1, 2, textRight(ctx), rows - 2, 1, 3);
  clearTextRow(ctx, 2);
  drawTextLine(ctx, page, size_t(page.p), 2);
  // The last text row now shows line p + rows - 3.
  page.atEnd = page.lines.endMarker() <= size_t(page.p + rows - 3);
  drawUpButtons(ctx, page);
  drawDownButtons(ctx, page);
  drawPageField(ctx, page, ColourEntry::A, ColourEntry::D);
}

}  // namespace reader
