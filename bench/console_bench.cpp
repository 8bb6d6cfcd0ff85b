// Bytes the terminal backend sends to the terminal: a full 80 x 25 redraw, one
// changed line, and an unchanged screen drawn again. The backend runs on a
// pseudo-terminal (pty_counter.h).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "bench/pty_counter.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace {

using bench::PtyCounter;
using platform::Console;

// A screen like the message viewer: a header, lines of text, a button row.
void drawScreen(Console& console, int variant) {
  static const std::string_view kWords =
      "Hi all, the new nodelist is out and the echomail flows again after the "
      "storm of last week; please check your routes before the next poll. ";
  console.setColours(14, 1);
  console.clearScreen();
  console.print(" From: Point %d of the net  To: All  Subj: nodelist", variant);
  for (int row = 2; row <= 24; ++row) {
    console.setColours(row % 5 == 0 ? 10 : 7, 0);
    console.gotoXY(1, row);
    for (int column = 0; column < 79; ++column)
      console.putChar(static_cast<std::uint8_t>(kWords[(column + row * 7 + variant) % kWords.size()]));
  }
  console.setColours(0, 7);
  console.gotoXY(1, 25);
  console.write(" Next  Prev  Reply  List  Area  Help \xb3 pg#1");
}

struct Fixture {
  PtyCounter pty;
  platform::TerminalBackend terminal{
      platform::TerminalOptions{pty.device(), "xterm-256color", false, false}};
  Console console{terminal};
};

void BM_FullRedraw(benchmark::State& state) {
  Fixture f;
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

BENCHMARK(BM_FullRedraw)->Iterations(200);
BENCHMARK(BM_OneLineChanged)->Iterations(200);
BENCHMARK(BM_UnchangedRedraw)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
