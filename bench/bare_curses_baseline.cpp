// The smallest full-screen program on the same terminal library, a baseline
// for the reader's start-up time and memory: it shows a text file, a last
// line "READY", and ends on "q". It uses the C library only, so that it
// measures what the terminal library itself costs.
#include <curses.h>

#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::setlocale(LC_ALL, "");
  std::FILE* in = std::fopen(argv[1], "r");
  initscr();
  raw();
  noecho();
  char line[512];
  for (int row = 0; in && row < LINES - 1 && std::fgets(line, sizeof line, in); ++row)
    mvaddnstr(row, 0, line, COLS);
  mvaddstr(LINES - 1, 0, "READY");
  refresh();
  while (getch() != 'q') {
  }
  endwin();
  return 0;
}
