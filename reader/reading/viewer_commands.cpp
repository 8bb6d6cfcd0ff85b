#include "reader/reading/viewer_commands.h"

#include <string_view>

#include "platform/keys.h"
#include "platform/ascii_case.h"

namespace reader {
namespace {

namespace scan = platform::keys::scan;

struct ExtendedKey {
  uint8_t scan;
  int code;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {scan::home, '<'},      {scan::up, viewer_code::lineUp},     {scan::pageUp, viewer_code::pageUp},
    {scan::left, 'P'},      {scan::right, 'N'},                  {scan::end, '>'},
    {scan::down, viewer_code::lineDown}, {scan::pageDown, viewer_code::pageDown},
    {scan::insert, 'I'},    {scan::del, 'D'},                    {scan::ctrlLeft, '-'},
    {scan::ctrlRight, '+'}, {scan::ctrlEnd, viewer_code::lastRead},
};

// Button row: each item's last column and its code, left to right.
struct ButtonSpan {
  int lastColumn;
  int code;
};
constexpr ButtonSpan kButtonRow[] = {
    {32, 'A'}, {36, '<'}, {40, 'P'}, {56, 'G'}, {60, 'N'}, {65, '>'}, {72, '4'},
};
constexpr int kHelpButtonCode = '?';

// Row 4, where the Date line shows the reply links.
constexpr int kLinkRow = 4;
constexpr int kReplyToFirst = 64;
constexpr int kReplyToLast = 70;
constexpr int kNextReplyFirst = 73;

constexpr int kOffButtonRows = 3;

}  // namespace

int viewerExtendedKeyCode(uint8_t scanCode) {
  for (const ExtendedKey& key : kExtendedKeys)
    if (key.scan == scanCode) return key.code;
  return viewer_code::none;
}

int viewerKeyCode(uint8_t key, bool atEnd) {
  if (key == platform::keys::enter) return atEnd ? 'N' : viewer_code::pageDown;
  return platform::upperAscii(key);
}

int viewerClickCode(int column, int row, int width, int rows) {
  if (row == rows) {
    for (const ButtonSpan& span : kButtonRow)
      if (column <= span.lastColumn) return span.code;
    return kHelpButtonCode;
  }
  if (row >= 1 && row <= kOffButtonRows && column >= width - 2) return 'S';
  if (row == kLinkRow) {
    if (column >= kReplyToFirst && column <= kReplyToLast) return '-';
    if (column >= kNextReplyFirst) return '+';
    return viewer_code::none;
  }
  // The scroll buttons' rows count across the whole width.
  if (row >= rows - 16 && row <= rows - 14) return viewer_code::pageUp;
  if (row >= rows - 12 && row <= rows - 10) return viewer_code::lineUp;
  if (row >= rows - 8 && row <= rows - 6) return viewer_code::lineDown;
  if (row >= rows - 4 && row <= rows - 2) return viewer_code::pageDown;
  return viewer_code::none;
}

bool inViewerScrollStrip(int column, int row, int width, int rows) {
  return column >= width - 3 && row >= rows - 13 && row <= rows - 5;
}

bool viewerCodeNeedsMessage(int code) {
  constexpr std::string_view kNeedMessage = "+-<>FGMRTXDK";
  return code > 0 && code < 128 && kNeedMessage.find(char(code)) != std::string_view::npos;
}

}  // namespace reader
