// The baseline of console_bench: the same screen drawn by the curses library
// straight onto a terminal device, as a program without the console layer
// would draw it. The only code of the benchmarks beside bare_curses that uses
// curses; its header hides it, so console_bench itself does not include it.
#pragma once

#include <memory>
#include <string>

namespace bench {

class CursesScreen {
 public:
  // Curses on `device` as terminal type `type`, at the device's size.
  CursesScreen(const std::string& device, const std::string& type);
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  bool ok() const;
  int width() const;
  int rows() const;
  // The viewer-like screen of console_bench, drawn and sent.
  void drawScreen(int variant);
  // One line of it rewritten and sent.
  void changeLine(int row, const char* text);
  // The terminal is now `width` x `rows`.
  void resize(int width, int rows);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace bench
