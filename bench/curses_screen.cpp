/*
 * Runs curses on a given terminal device and draws a test screen on it. The constructor opens the
 * device and starts curses; drawing needs ok() to be true. Size and drawing go through curses'
 * global state (LINES, COLS, the current screen), so an object relies on its own screen being the
 * current one.
 */
#include "bench/curses_screen.h"

#include <curses.h>

#include <clocale>
#include <cstdio>
#include <string_view>

namespace bench {

struct CursesScreen::State {
  std::FILE* terminal = nullptr;
  SCREEN* screen = nullptr;
};

namespace {

// The console's colours 0 to 15 as a curses colour and the bold attribute.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// One colour pair per foreground and background, made once.
attr_t colours(int foreground, int background) {
  // Pair 0 is reserved by curses, hence the 1. Colours 14 on 1 give pair 1 + 6 + 8 = 15, yellow on
  // blue, with bit 8 of 14 adding bold.
  const short pair = short(1 + (foreground & 7) + 8 * (background & 7));
  init_pair(pair, kCursesColour[foreground & 7], kCursesColour[background & 7]);
  return COLOR_PAIR(pair) | (foreground & 8 ? A_BOLD : 0);
}

}  // namespace

CursesScreen::CursesScreen(const std::string& device, const std::string& type) : state_(std::make_unique<State>()) {
  std::setlocale(LC_ALL, "");
  state_->terminal = std::fopen(device.c_str(), "r+");
  if (!state_->terminal) return;
  state_->screen = newterm(type.c_str(), state_->terminal, state_->terminal);
  if (!state_->screen) return;
  raw();
  noecho();
  start_color();
}

CursesScreen::~CursesScreen() {
  if (state_->screen) {
    // endwin() still writes to the terminal, so the stream is closed last.
    endwin();
    delscreen(state_->screen);
  }
  if (state_->terminal) std::fclose(state_->terminal);
}

bool CursesScreen::ok() const { return state_->screen != nullptr; }
int CursesScreen::width() const { return COLS; }
int CursesScreen::rows() const { return LINES; }

void CursesScreen::drawScreen(int variant) {
  static const std::string_view kWords =
      "Hi all, the new nodelist is out and the echomail flows again after the "
      "storm of last week; please check your routes before the next poll. ";
  const int width = COLS;
  const int rows = LINES;
  attrset(colours(14, 1));
  bkgdset(colours(14, 1) | ' ');
  erase();
  // erase() has filled the screen with the coloured blank; without this reset, its bold would
  // carry into the text below.
  bkgdset(' ');
  mvprintw(0, 0, " From: Point %d of the net  To: All  Subj: nodelist", variant);
  for (int row = 2; row < rows; ++row) {
    attrset(colours(row % 5 == 0 ? 10 : 7, 0));
    move(row - 1, 0);
    for (int column = 0; column < width - 1; ++column)
      addch(chtype(static_cast<unsigned char>(kWords[(column + row * 7 + variant) % kWords.size()])));
  }
  attrset(colours(0, 7));
  mvaddstr(rows - 1, 0, " Next  Prev  Reply  List  Area  Help ");
  addch(ACS_VLINE);
  addstr(" pg#1");
  refresh();
}

void CursesScreen::changeLine(int row, const char* text) {
  attrset(colours(7, 0));
  // Rows count from 1, curses lines from 0. Padding to 79 columns wipes the rest of a longer
  // earlier text.
  mvprintw(row - 1, 0, "%-79s", text);
  refresh();
}

// Updates LINES and COLS, which the next drawScreen() reads.
void CursesScreen::resize(int width, int rows) { resizeterm(rows, width); }

}  // namespace bench
