/*
 * Works out, for a given screen size, where the viewer's buttons and reply links stand and which
 * cells answer for them. The button row starts from a fixed table for 80 columns and is stretched;
 * the right edge is placed by counting up from the last row, and the reply links shift with the
 * width. Nothing is stored, so each call computes the places afresh.
 */
#include "reader/reading/viewer_buttons.h"

#include <climits>

#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

constexpr int kFindWidth = 6;
constexpr int kFindButtonWidth = kFindWidth + 1;  // and a blank before the help button

// The button row of an 80-column screen. The blank after the area field
// answers as the area; every other blank as the item after it.
constexpr ViewerRowButton kButtonRow[] = {
    {ViewerRowItem::page, 1, 6, 7, Command::changeArea},
    {ViewerRowItem::area, 8, 24, 32, Command::changeArea},
    {ViewerRowItem::first, 33, 4, 36, Command::first},
    {ViewerRowItem::previous, 38, 3, 40, Command::previous},
    {ViewerRowItem::message, 42, 15, 56, Command::goTo},
    {ViewerRowItem::next, 58, 3, 60, Command::next},
    {ViewerRowItem::last, 62, 4, 65, Command::last},
    {ViewerRowItem::scan, 67, 6, 72, Command::personalMail},
};
constexpr int kFindColumn = 74;  // or the help button's, without FIND

}  // namespace

std::vector<ViewerRowButton> viewerButtonRow(int width) {
  const int extra = extraColumns(width);
  // At 87 columns FIND uses up all seven extra columns and the area field stays 24 wide; at 86
  // there is no FIND and the field grows to 30.
  const bool find = extra >= kFindButtonWidth;
  const int areaExtra = extra - (find ? kFindButtonWidth : 0);
  std::vector<ViewerRowButton> row;
  for (ViewerRowButton button : kButtonRow) {
    if (button.item == ViewerRowItem::area) {
      button.width += areaExtra;
      button.clickLast += areaExtra;
    } else if (button.item != ViewerRowItem::page) {
      button.column += areaExtra;
      button.clickLast += areaExtra;
    }
    row.push_back(button);
  }
  int helpColumn = kFindColumn + areaExtra;
  if (find) {
    row.push_back({ViewerRowItem::find, helpColumn, kFindWidth, helpColumn + kFindWidth - 1, Command::search});
    helpColumn += kFindButtonWidth;
  }
  // INT_MAX lets the help button take every click right of the other items, so a lookup finds an
  // item for any column.
  row.push_back({ViewerRowItem::help, helpColumn, 0, INT_MAX, Command::help});
  return row;
}

std::array<ViewerEdgeButton, 5> viewerEdgeButtons(int width, int rows) {
  return {{
      {1, "OFF", width - 2, Command::stop},
      {rows - 16, "^^^", 1, Command::pageUp},
      {rows - 12, " ^ ", 1, Command::lineUp},
      {rows - 8, " v ", 1, Command::lineDown},
      {rows - 4, "vvv", 1, Command::pageDown},
  }};
}

ViewerReplyLinks viewerReplyLinks(int width) {
  const int extra = extraColumns(width);
  return {58 + extra, {63 + extra, 64 + extra, 70 + extra, Command::replyTo},
          {72 + extra, 73 + extra, INT_MAX, Command::nextReply}};
}

}  // namespace reader
