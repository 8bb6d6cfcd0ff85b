/*
 * Turns key codes and mouse cells into viewer commands without keeping any state. Extended keys go
 * through a table, ordinary keys through a few special cases, and clicks through the button tables
 * that also drive the drawing, so a button moved there moves its click area too. Two further
 * checks tell whether a cell lies in the line-scroll strip and whether a command needs a message.
 */
#include "reader/reading/viewer_commands.h"

#include "platform/ascii_case.h"
#include "platform/keys.h"
#include "reader/reading/viewer_buttons.h"

namespace reader {
namespace {

namespace scan = platform::keys::scan;

struct ExtendedKey {
  uint8_t scan;
  Command code;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {scan::home, Command::first},      {scan::up, Command::lineUp},     {scan::pageUp, Command::pageUp},
    {scan::left, Command::previous},      {scan::right, Command::next},                  {scan::end, Command::last},
    {scan::down, Command::lineDown}, {scan::pageDown, Command::pageDown},
    {scan::insert, Command::newMessage},    {scan::del, Command::deleteMessage},                    {scan::ctrlLeft, Command::replyTo},
    {scan::ctrlRight, Command::nextReply}, {scan::ctrlEnd, Command::lastRead}, {scan::f1, Command::help},
};

}  // namespace

Command viewerExtendedKeyCode(uint8_t scanCode) {
  for (const ExtendedKey& key : kExtendedKeys)
    if (key.scan == scanCode) return key.code;
  return Command::none;
}

Command viewerKeyCode(uint8_t key, bool atEnd) {
  if (key == platform::keys::enter) return atEnd ? Command::next : Command::pageDown;
  if (key == platform::keys::escape) return Command::help;
  return commandOf(platform::upperAscii(key));
}

Command viewerClickCode(int column, int row, int width, int rows) {
  if (row == rows) {
    // The items run left to right and the first match wins, so blanks answer too: at 80 columns,
    // column 37 is past `first` (36) and gives `previous`.
    for (const ViewerRowButton& button : viewerButtonRow(width))
      if (column <= button.clickLast) return button.code;
    return Command::none;
  }
  const auto onEdgeButton = [&](const ViewerEdgeButton& button) {
    return row >= button.firstRow && row < button.firstRow + int(button.glyphs.size()) &&
           column >= button.firstClickColumn;
  };
  const std::array<ViewerEdgeButton, 5> edge = viewerEdgeButtons(width, rows);
  if (onEdgeButton(edge.front())) return edge.front().code;  // OFF, before the reply links' row
  // Row 4 is settled here: at 80 columns, 64 to 70 answer as replyTo, 73 and up as nextReply, and
  // 71 gives none.
  if (row == kViewerLinkRow) {
    const ViewerReplyLinks links = viewerReplyLinks(width);
    for (const ViewerLinkButton& link : {links.replyTo, links.nextReply})
      if (column >= link.clickFirst && column <= link.clickLast) return link.code;
    return Command::none;
  }
  for (const ViewerEdgeButton& button : edge)
    if (onEdgeButton(button)) return button.code;
  return Command::none;
}

// On an 80 by 25 screen this is columns 77 to 80 of rows 12 to 20, one row beyond the line-scroll
// buttons at either end.
bool inViewerScrollStrip(int column, int row, int width, int rows) {
  return column >= width - 3 && row >= rows - 13 && row <= rows - 5;
}

bool viewerCodeNeedsMessage(Command code) {
  constexpr Command kNeedMessage[] = {
      Command::nextReply, Command::replyTo, Command::first,         Command::last,
      Command::forward,   Command::goTo,    Command::change,        Command::reply,
      Command::messageList, Command::exportMessage, Command::deleteMessage, Command::lock,
      Command::catchUp,
  };
  for (Command needing : kNeedMessage)
    if (code == needing) return true;
  return false;
}

}  // namespace reader
