// Where the viewer's buttons stand on a screen of a given size: the button row
// at the bottom, the buttons of the right edge and the reply links of the Date
// line. The screen draws each of them from these tables and a click is looked
// up in the same tables, so what is drawn and what answers always agree.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "reader/session/command.h"

namespace reader {

// What an item of the button row shows.
enum class ViewerRowItem { page, area, first, previous, message, next, last, scan, find, help };

struct ViewerRowButton {
  ViewerRowItem item;
  int column;     // the first column drawn
  int width;      // the columns drawn; the help button's text decides its own
  int clickLast;  // a click answers the first item whose clickLast it does not pass
  Command code;
};

// The button row of a screen of `width` columns, left to right. At 80 it is
// full; on a wider screen the area field takes the extra columns, and from
// seven extra columns on the search button " FIND " stands between SCAN and the
// help button, the area field taking the rest. Everything after the area field
// moves right by the columns it gains.
std::vector<ViewerRowButton> viewerButtonRow(int width);

// The buttons of the right edge, top to bottom: OFF, then the page and line
// scrolls up and down, three rows each.
struct ViewerEdgeButton {
  int firstRow;
  std::string_view glyphs;  // one a row, in the screen's last column
  int firstClickColumn;     // the scroll buttons answer across the whole row
  Command code;
};
std::array<ViewerEdgeButton, 5> viewerEdgeButtons(int width, int rows);

// The reply links of the Date line: the label "Repl:", the message answered
// ("%6d<-") and the next reply ("->%d"). They keep as far from the right edge
// as on an 80-column screen.
inline constexpr int kViewerLinkRow = 4;
struct ViewerLinkButton {
  int column;  // where its text starts
  int clickFirst;
  int clickLast;
  Command code;
};
struct ViewerReplyLinks {
  int labelColumn;
  ViewerLinkButton replyTo;
  ViewerLinkButton nextReply;
};
ViewerReplyLinks viewerReplyLinks(int width);

}  // namespace reader
