#include "reader/toolkit/message_box.h"

#include <algorithm>
#include <string>

#include "platform/keys.h"
#include "platform/ascii_case.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/toolkit_texts.h"

namespace reader {
namespace {

// Single-line box characters of the PC code page.
constexpr char kTopLeft = '\xDA';
constexpr char kHorizontal = '\xC4';
constexpr char kTopRight = '\xBF';
constexpr char kVertical = '\xB3';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';

constexpr int kBoxColumn = 2;
constexpr int kBoxInside = 75;

std::string boxLine(char left, char fill, char right) {
  return left + std::string(kBoxInside, fill) + right;
}

// A box from column 2 with `middleLines` lines between its borders.
void drawBox(ScreenContext& ctx, int top, int middleLines) {
  const int left = kBoxColumn + dialogColumnOffset(ctx);
  ctx.console.gotoXY(left, top);
  ctx.console.write(boxLine(kTopLeft, kHorizontal, kTopRight));
  for (int i = 1; i <= middleLines; ++i) {
    ctx.console.gotoXY(left, top + i);
    ctx.console.write(boxLine(kVertical, ' ', kVertical));
  }
  ctx.console.gotoXY(left, top + middleLines + 1);
  ctx.console.write(boxLine(kBottomLeft, kHorizontal, kBottomRight));
}

// `column` as on an 80-column screen, moved with the box. The text shows as
// glyphs: a box's text may carry one from the base (an area's description in
// the search's progress), whose line ends and bells must not act. The cursor
// ends after it, where the input of a prompt starts.
void writeAt(ScreenContext& ctx, int column, int row, std::string_view text) {
  const int start = std::max(column + dialogColumnOffset(ctx), 1);
  const int width = ctx.console.screenWidth();
  const std::string_view shown = text.substr(0, size_t(std::max(width - start + 1, 0)));
  writeGlyphs(ctx, start, row, shown);
  ctx.console.gotoXY(std::min(start + int(shown.size()), width), row);
}

// Yes/no dialog positions on an 80-column screen.
constexpr int kDialogTop = 10;
constexpr int kQuestionRow = 11;
constexpr int kAnswerRow = 12;
constexpr int kYesColumn = 36;
constexpr int kNoColumn = 43;
constexpr int kCentreBoxRow = 12;

void writeAnswer(ScreenContext& ctx, bool yes) {
  if (yes)
    writeAt(ctx, kYesColumn, kAnswerRow, pick(ctx, texts::kYesAnswer));
  else
    writeAt(ctx, kNoColumn, kAnswerRow, "NO");
}

void drawMessageBox(ScreenContext& ctx, std::string_view text, int length, int row) {
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  drawBox(ctx, row, 1);
  writeAt(ctx, 40 - length / 2, row + 1, text);
}

void drawQuestion(ScreenContext& ctx, std::string_view question, bool defaultYes) {
  cursorHidden(ctx);
  hideMouse(ctx);
  useColours(ctx, ColourEntry::K, ColourEntry::L);
  drawBox(ctx, kDialogTop, 2);
  writeAt(ctx, 40 - int(question.size()) / 2, kQuestionRow, question);
  if (defaultYes) {
    writeAt(ctx, 35, kAnswerRow, pick(ctx, texts::kYesChosen));
    writeAt(ctx, 43, kAnswerRow, "No");
  } else {
    writeAt(ctx, 36, kAnswerRow, pick(ctx, texts::kYesUnchosen));
    writeAt(ctx, 42, kAnswerRow, ">NO<");
  }
}

}  // namespace

void messageBox(ScreenContext& ctx, std::string_view text, int length, int row) {
  drawMessageBox(ctx, text, length, row);
  recordDrawnOver(ctx, [&ctx, text = std::string(text), length, row] { drawMessageBox(ctx, text, length, row); });
}

void messageBoxCentre(ScreenContext& ctx, std::string_view text, int length) {
  messageBox(ctx, text, length, kCentreBoxRow);
}

void noticeAndWait(ScreenContext& ctx, std::string_view text, int length) {
  messageBoxCentre(ctx, text, length);
  waitKeyOrClick(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

void centredField(ScreenContext& ctx, int column, int row, std::string_view text, int width) {
  const int length = int(text.size());
  const int split = (length + width) / 2;
  const int lead = std::max(split - length, 0);
  writeBlanks(ctx, column, row, lead);
  writeGlyphs(ctx, column + lead, row, text);
  writeBlanks(ctx, column + lead + length, row, width - split);
}

bool askYesNo(ScreenContext& ctx, std::string_view question, bool defaultYes) {
  ModalSizeWatch sizeWatch(ctx);
  drawQuestion(ctx, question, defaultYes);
  // The pointer is shown on every pass: the driver counts hides, and shows
  // past the count do not pile up.
  while (!ctx.console.keyWaiting() && !mouseButtonDown(ctx, 3)) {
    if (sizeWatch.changed()) drawQuestion(ctx, question, defaultYes);
    showMouse(ctx);
    showClock(ctx);
  }
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  hideMouse(ctx);

  if (ctx.console.keyWaiting()) {
    bool answer = defaultYes;
    const int key = ctx.console.readKey();
    switch (platform::upperAscii(key)) {
      case platform::keys::escape:
      case 'N':
        answer = false;
        break;
      case 'Y':
      case 'S':
      case 'O':
        answer = true;
        break;
      case 0:
        ctx.console.readKey();  // the scan code of an extended key
        break;
      default:
        break;
    }
    writeAnswer(ctx, answer);
    return answer;
  }

  // The left half of the screen, in pixels of 8 per column.
  const bool yes = mouseX(ctx) < 4 * ctx.console.screenWidth();
  writeAnswer(ctx, yes);
  waitButtonsUp(ctx, true);
  return yes;
}

void drawDialogBox(ScreenContext& ctx, int top, int middleLines) { drawBox(ctx, top, middleLines); }

}  // namespace reader
