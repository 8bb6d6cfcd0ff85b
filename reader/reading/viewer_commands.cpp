#include "reader/reading/viewer_commands.h"

#include "platform/keys.h"
#include "platform/ascii_case.h"
#include "reader/toolkit/screen_size.h"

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

constexpr int kScanButtonLast = 72;
constexpr int kFindButtonLast = kScanButtonLast + kViewerFindButtonWidth;

// Button row on an 80-column screen (a wider screen gives its area field the
// extra columns, so everything after it moves right by as many): each item's last column and its code,
// left to right.
struct ButtonSpan {
  int lastColumn;
  Command code;
};
constexpr ButtonSpan kButtonRow[] = {
    {32, Command::changeArea}, {36, Command::first}, {40, Command::previous}, {56, Command::goTo}, {60, Command::next}, {65, Command::last}, {kScanButtonLast, Command::personalMail},
};
constexpr Command kHelpButtonCode = Command::help;

// Row 4, where the Date line shows the reply links.
constexpr int kLinkRow = 4;
constexpr int kReplyToFirst = 64;
constexpr int kReplyToLast = 70;
constexpr int kNextReplyFirst = 73;

constexpr int kOffButtonRows = 3;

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

bool viewerShowsFindButton(int width) { return extraColumns(width) >= kViewerFindButtonWidth; }

int viewerAreaExtra(int width) {
  return extraColumns(width) - (viewerShowsFindButton(width) ? kViewerFindButtonWidth : 0);
}

Command viewerClickCode(int column, int row, int width, int rows) {
  const int extra = extraColumns(width);
  if (row == rows) {
    const int moved = viewerAreaExtra(width);
    for (const ButtonSpan& span : kButtonRow)
      if (column <= span.lastColumn + moved) return span.code;
    if (viewerShowsFindButton(width) && column <= kFindButtonLast + moved) return Command::search;
    return kHelpButtonCode;
  }
  if (row >= 1 && row <= kOffButtonRows && column >= width - 2) return Command::stop;
  if (row == kLinkRow) {
    if (column >= kReplyToFirst + extra && column <= kReplyToLast + extra) return Command::replyTo;
    if (column >= kNextReplyFirst + extra) return Command::nextReply;
    return Command::none;
  }
  // The scroll buttons' rows count across the whole width.
  if (row >= rows - 16 && row <= rows - 14) return Command::pageUp;
  if (row >= rows - 12 && row <= rows - 10) return Command::lineUp;
  if (row >= rows - 8 && row <= rows - 6) return Command::lineDown;
  if (row >= rows - 4 && row <= rows - 2) return Command::pageDown;
  return Command::none;
}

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
