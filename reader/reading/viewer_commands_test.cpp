#include "reader/reading/viewer_commands.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "reader/reading/viewer_buttons.h"

namespace reader {
namespace {

namespace scan = platform::keys::scan;

TEST(ViewerCommands, KeysBecomeTheirCodes) {
  struct Extended {
    uint8_t scan;
    int code;
  } extended[] = {
      {scan::home, '<'}, {scan::up, 12}, {scan::pageUp, 'L'}, {scan::left, 'P'}, {scan::right, 'N'},
      {scan::end, '>'}, {scan::down, 3}, {scan::pageDown, 'C'}, {scan::insert, 'I'}, {scan::del, 'D'},
      {scan::ctrlLeft, '-'}, {scan::ctrlRight, '+'}, {scan::ctrlEnd, 5}, {scan::f1, '?'}, {scan::ctrlHome, 0},
  };
  for (const Extended& k : extended) EXPECT_EQ(int(viewerExtendedKeyCode(k.scan)), k.code) << int(k.scan);

  struct Plain {
    uint8_t key;
    bool atEnd;
    int code;
  } plain[] = {
      {'\r', true, 'N'}, {'\r', false, 'C'}, {'n', false, 'N'}, {'x', true, 'X'}, {5, false, 5},
      {'!', false, '!'}, {0x82, false, 0x82},  // an accented letter stays as typed
  };
  for (const Plain& k : plain) EXPECT_EQ(int(viewerKeyCode(k.key, k.atEnd)), k.code) << int(k.key);
}

TEST(ViewerCommands, ClicksBecomeCodesByTheCellUnderThePointer) {
  struct Case {
    int column, row;
    int code;
  } cases[] = {
      // Button row, at the edges of each item.
      {1, 25, 'A'}, {32, 25, 'A'}, {33, 25, '<'}, {36, 25, '<'}, {37, 25, 'P'}, {40, 25, 'P'},
      {41, 25, 'G'}, {56, 25, 'G'}, {57, 25, 'N'}, {60, 25, 'N'}, {61, 25, '>'}, {65, 25, '>'},
      {66, 25, '4'}, {72, 25, '4'}, {73, 25, '?'}, {80, 25, '?'},
      // The OFF button.
      {78, 1, 'S'}, {80, 3, 'S'}, {77, 2, 0},
      // The reply links on row 4, shown or not.
      {63, 4, 0}, {64, 4, '-'}, {70, 4, '-'}, {71, 4, 0}, {72, 4, 0}, {73, 4, '+'}, {80, 4, '+'}, {10, 4, 0},
      // The scroll rows hold across the whole width.
      {80, 9, 'L'}, {1, 11, 'L'}, {40, 13, 12}, {40, 15, 12}, {40, 17, 3}, {1, 19, 3},
      {10, 21, 'C'}, {80, 23, 'C'}, {80, 12, 0}, {40, 16, 0}, {40, 20, 0}, {40, 24, 0}, {40, 8, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(int(viewerClickCode(c.column, c.row, 80, 25)), c.code) << c.column << "," << c.row;

  // A taller screen moves the scroll rows with its last row.
  EXPECT_EQ(int(viewerClickCode(40, 50 - 7, 80, 50)), 3);
  // The button row is row 50 here; column 45 lies in the go-to item, 41 to 56.
  EXPECT_EQ(int(viewerClickCode(45, 50, 80, 50)), 'G');
}

// What is drawn is what answers: every cell of every button clicks as it, at
// every width, and no button is drawn over another.
TEST(ViewerCommands, EachButtonAnswersOnEveryCellItIsDrawnOn) {
  constexpr int kHelpWidth = 6;  // "?:HELP"
  for (int width : {80, 86, 87, 100, 132}) {
    const std::vector<ViewerRowButton> row = viewerButtonRow(width);
    int free = 1;
    for (const ViewerRowButton& button : row) {
      const int drawn = button.item == ViewerRowItem::help ? kHelpWidth : button.width;
      EXPECT_GE(button.column, free) << width;
      EXPECT_LE(button.column + drawn - 1, width) << width;
      for (int column = button.column; column < button.column + drawn; ++column)
        EXPECT_EQ(viewerClickCode(column, 25, width, 25), button.code) << width << ": " << column;
      free = button.column + drawn;
    }
    EXPECT_EQ(row.back().item, ViewerRowItem::help);
    EXPECT_EQ(row.end()[-2].item, width >= 87 ? ViewerRowItem::find : ViewerRowItem::scan) << width;
    for (const ViewerEdgeButton& button : viewerEdgeButtons(width, 25))
      for (int r = button.firstRow; r < button.firstRow + int(button.glyphs.size()); ++r)
        EXPECT_EQ(viewerClickCode(width, r, width, 25), button.code) << width << ": " << r;
  }
}

// The cases sit close to the edges: column 76 is just left of the strip, rows 11 and 21 are just
// above and below it.
TEST(ViewerCommands, OnlyTheLineScrollStripActsWhileHeld) {
  struct Case {
    int column, row;
    bool inStrip;
  } cases[] = {{77, 12, true}, {80, 20, true}, {76, 15, false}, {80, 11, false}, {80, 21, false}};
  for (const Case& c : cases)
    EXPECT_EQ(inViewerScrollStrip(c.column, c.row, 80, 25), c.inStrip) << c.column << "," << c.row;
}

}  // namespace
}  // namespace reader
