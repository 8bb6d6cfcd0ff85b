// Bytes the terminal backend sends to the terminal: a full redraw at 80 x 25,
// 132 x 50 and 200 x 60 (the screen filling terminals of those sizes; bytes
// and time should grow no faster than the cells), the screen drawn anew after
// a resize, one changed line, and an unchanged screen drawn again. The backend
// runs on a pseudo-terminal (pty_counter.h). The baseline of each, BM_Curses*,
// draws the same screen through the curses library on the same kind of
// pseudo-terminal (curses_screen.h).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/curses_screen.h"
#include "bench/pty_counter.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

using bench::PtyCounter;
using platform::Console;

// A screen like the message viewer, over the whole screen whatever its size:
// a header, lines of text, a button row.
void drawScreen(Console& console, int variant) {
  static const std::string_view kWords =
      "Hi all, the new nodelist is out and the echomail flows again after the "
      "storm of last week; please check your routes before the next poll. ";
  const int width = console.screenWidth();
  const int rows = console.screenLength();
  console.setColours(14, 1);
  console.clearScreen();
  console.print(" From: Point %d of the net  To: All  Subj: nodelist", variant);
  for (int row = 2; row < rows; ++row) {
    console.setColours(row % 5 == 0 ? 10 : 7, 0);
    console.gotoXY(1, row);
    for (int column = 0; column < width - 1; ++column)
      console.putChar(static_cast<std::uint8_t>(kWords[(column + row * 7 + variant) % kWords.size()]));
  }
  console.setColours(0, 7);
  console.gotoXY(1, rows);
  console.write(" Next  Prev  Reply  List  Area  Help \xb3 pg#1");
}

struct Fixture {
  explicit Fixture(int width = 80, int rows = 25) : pty(width, rows) {}
  PtyCounter pty;
  platform::TerminalBackend terminal{
      platform::TerminalOptions{pty.device(), "xterm-256color", false, false}};
  Console console{terminal, terminal.terminalSize()->width, terminal.terminalSize()->rows};
};

void countBytes(benchmark::State& state, size_t bytes, const Console& console) {
  const double cells = double(console.screenWidth()) * console.screenLength();
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["cells"] = cells;
  state.counters["bytes_per_cell"] =
      benchmark::Counter(static_cast<double>(bytes) / cells, benchmark::Counter::kAvgIterations);
}

// Every cell changes: the screen at the size of the terminal.
void BM_FullRedraw(benchmark::State& state) {
  Fixture f(int(state.range(0)), int(state.range(1)));
  int variant = 0;
  drawScreen(f.console, variant);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  for (auto _ : state) {
    drawScreen(f.console, ++variant);
    f.console.flush();
    bytes += f.pty.settle();
  }
  countBytes(state, bytes, f.console);
}

// The terminal changes between 80 x 25 and the size given; the console takes
// the resize, selects the new size and the screen is drawn anew on it.
void BM_RedrawAfterResize(benchmark::State& state) {
  const int width = int(state.range(0)), rows = int(state.range(1));
  Fixture f;
  drawScreen(f.console, 0);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  bool large = false;
  for (auto _ : state) {
    large = !large;
    f.pty.resize(large ? width : 80, large ? rows : 25);
    while (!f.console.takeTerminalResize()) f.console.keyWaiting();
    const platform::TerminalSize size = *f.console.terminalSize();
    f.console.setScreenSize(size.width, size.rows);
    drawScreen(f.console, int(large));
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_OneLineChanged(benchmark::State& state) {
  Fixture f;
  drawScreen(f.console, 0);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  int variant = 0;
  for (auto _ : state) {
    f.console.setColours(7, 0);
    f.console.gotoXY(1, 12);
    f.console.print("%-79s", (++variant % 2) ? "a line the editor just changed" : "and changed back");
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_UnchangedRedraw(benchmark::State& state) {
  Fixture f;
  drawScreen(f.console, 0);
  f.console.flush();
  f.pty.settle();
  size_t bytes = 0;
  for (auto _ : state) {
    drawScreen(f.console, 0);  // every cell written again with what it holds
    f.console.flush();
    bytes += f.pty.settle();
  }
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

// The baselines: the same screens drawn by curses.
struct CursesFixture {
  explicit CursesFixture(int width = 80, int rows = 25) : pty(width, rows) {}
  PtyCounter pty;
  bench::CursesScreen curses{pty.device(), "xterm-256color"};
};

void countCursesBytes(benchmark::State& state, size_t bytes, const bench::CursesScreen& curses) {
  const double cells = double(curses.width()) * curses.rows();
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
  state.counters["cells"] = cells;
  state.counters["bytes_per_cell"] =
      benchmark::Counter(static_cast<double>(bytes) / cells, benchmark::Counter::kAvgIterations);
}

// Curses on a pseudo-terminal of `width` x `rows` with the screen drawn once;
// then `step(curses, pty, iteration)` timed with the bytes it sends.
template <class Step>
void cursesSteps(benchmark::State& state, int width, int rows, bool perCell, Step step) {
  CursesFixture f(width, rows);
  if (!f.curses.ok()) state.SkipWithError("curses did not start on the pseudo-terminal");
  f.curses.drawScreen(0);
  f.pty.settle();
  size_t bytes = 0;
  int iteration = 0;
  for (auto _ : state) {
    step(f.curses, f.pty, ++iteration);
    bytes += f.pty.settle();
  }
  if (perCell)
    countCursesBytes(state, bytes, f.curses);
  else
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}

void BM_CursesFullRedraw(benchmark::State& state) {
  cursesSteps(state, int(state.range(0)), int(state.range(1)), true,
              [](bench::CursesScreen& curses, PtyCounter&, int i) { curses.drawScreen(i); });
}

void BM_CursesRedrawAfterResize(benchmark::State& state) {
  const int width = int(state.range(0)), rows = int(state.range(1));
  cursesSteps(state, 80, 25, false, [&](bench::CursesScreen& curses, PtyCounter& pty, int i) {
    const bool large = i % 2 == 1;
    pty.resize(large ? width : 80, large ? rows : 25);
    curses.resize(large ? width : 80, large ? rows : 25);
    curses.drawScreen(int(large));
  });
}

void BM_CursesOneLineChanged(benchmark::State& state) {
  cursesSteps(state, 80, 25, false, [](bench::CursesScreen& curses, PtyCounter&, int i) {
    curses.changeLine(12, i % 2 ? "a line the editor just changed" : "and changed back");
  });
}

void BM_CursesUnchangedRedraw(benchmark::State& state) {
  cursesSteps(state, 80, 25, false, [](bench::CursesScreen& curses, PtyCounter&, int) { curses.drawScreen(0); });
}

BENCHMARK(BM_FullRedraw)->Args({80, 25})->Args({132, 50})->Args({200, 60})->Iterations(200);
BENCHMARK(BM_RedrawAfterResize)->Args({200, 60})->Iterations(200);
BENCHMARK(BM_OneLineChanged)->Iterations(200);
BENCHMARK(BM_UnchangedRedraw)->Iterations(200);
BENCHMARK(BM_CursesFullRedraw)->Args({80, 25})->Args({132, 50})->Args({200, 60})->Iterations(200);
BENCHMARK(BM_CursesRedrawAfterResize)->Args({200, 60})->Iterations(200);
BENCHMARK(BM_CursesOneLineChanged)->Iterations(200);
BENCHMARK(BM_CursesUnchangedRedraw)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
