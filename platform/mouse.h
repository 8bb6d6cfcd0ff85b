// The mouse driver: the PC mouse interface over the pointer reports of a backend.
//
// Programs talk to it as to the PC driver, through a block of four 16-bit
// registers: AX holds the function on the way in, and the answer comes back in
// the same block. Positions are pixels of a virtual screen with 8 x 8 pixels per
// character cell, so the cell under the pointer is column x / 8 + 1, row
// y / 8 + 1. The functions served:
//
//   0  reset: AX = 0xFFFF and BX = 2 (buttons) when a pointer device is there;
//      the pointer is hidden, centred, and the range is the whole screen
//   1  show the pointer, 2 hide it (nested: shown when shows catch up with hides)
//   3  BX = buttons down (bit 0 left, bit 1 right, bit 2 middle), CX = x, DX = y
//   4  move the pointer to CX, DX (kept inside the range)
//   7  horizontal range CX to DX, 8 vertical range CX to DX
//
// Without a device every call leaves the registers as they were, like an
// interrupt vector that points to a bare return. A button counts as down from
// its press report to its release report; a release is held back until
// function 3 has answered "down" once, so a quick click between two polls is
// never lost.
//
// Reports that came while nobody was watching the pointer are forgotten
// (forgetReports(), which the console calls): a click made then never reaches
// the screen that polls next, and a button held down then counts as up until it
// is released and pressed again.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

struct MouseRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
};

namespace mouse_buttons {
constexpr unsigned left = 1;
constexpr unsigned right = 2;
constexpr unsigned middle = 4;
}  // namespace mouse_buttons

// One pointer report of a backend: where the pointer is (pixels) and which
// buttons are down now.
struct MouseReport {
  int x = 0;
  int y = 0;
  unsigned buttons = 0;
};

class MouseDriver {
 public:
  MouseDriver(bool present, int screenWidth, int screenRows);

  bool present() const { return present_; }
  void setPresent(bool present) { present_ = present; }
  // A new screen size resets the range to the whole screen.
  void setScreenSize(int width, int rows);

  // Queues a report from the backend.
  void report(const MouseReport& report);
  // True when a queued report waits to be taken into the state.
  bool hasPending() const { return !pending_.empty(); }
  // Drops the queued reports (the pointer still moves to where the last one
  // put it) and lets the buttons held down now count as up until released.
  void forgetReports();

  // Serves the function in regs.ax.
  void call(MouseRegisters& regs);

  // The driver's state, for the backends and for tests.
  bool pointerVisible() const { return present_ && shown_ >= 0; }
  int x() const { return x_; }
  int y() const { return y_; }
  unsigned buttons() const { return buttons_; }

 private:
  void reset();
  void applyPending();
  void moveTo(int x, int y);

  bool present_;
  int width_;
  int rows_;
  int shown_ = -1;  // the pointer is visible at 0
  int x_ = 0;
  int y_ = 0;
  int xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
  unsigned buttons_ = 0;
  unsigned unreportedPresses_ = 0;  // buttons whose press function 3 has not told yet
  unsigned held_ = 0;               // buttons down as of the latest report
  unsigned ignored_ = 0;            // held buttons pressed while nobody watched
  std::deque<MouseReport> pending_;
};

}  // namespace platform
