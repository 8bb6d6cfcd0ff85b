/*
 * Turns queued pointer reports into the state that a program polls through a register block.
 * report() only queues; function 3 makes applyPending() take the queue into position and buttons,
 * stopping before a release whose press has not been told yet. Functions 0, 4, 7 and 8 act on
 * range and position at once and leave the queue alone.
 */
#include "platform/mouse.h"

#include <algorithm>

namespace platform {

MouseDriver::MouseDriver(bool present, int screenWidth, int screenRows)
    : present_(present), width_(screenWidth), rows_(screenRows) {
  reset();
}

void MouseDriver::setScreenSize(int width, int rows) {
  width_ = width;
  rows_ = rows;
  xMin_ = 0;
  xMax_ = 8 * width_ - 1;
  yMin_ = 0;
  yMax_ = 8 * rows_ - 1;
  moveTo(x_, y_);
}

void MouseDriver::reset() {
  shown_ = -1;
  // The full range must be back before the move, or a narrower old range would clamp the centre;
  // 80 x 25 gives 320, 100.
  setScreenSize(width_, rows_);
  moveTo(4 * width_, 4 * rows_);
}

void MouseDriver::moveTo(int x, int y) {
  // std::clamp needs low <= high; the max keeps that for a width of 0, where xMax_ is -1.
  x_ = std::clamp(x, xMin_, std::max(xMin_, xMax_));
  y_ = std::clamp(y, yMin_, std::max(yMin_, yMax_));
}

void MouseDriver::report(const MouseReport& report) {
  pending_.push_back(report);
  held_ = report.buttons;
}

void MouseDriver::forgetReports() {
  if (!pending_.empty()) moveTo(pending_.back().x, pending_.back().y);
  pending_.clear();
  // Taken from held_, not buttons_: the dropped reports may have changed the buttons since the
  // last poll.
  ignored_ = held_;
  buttons_ = 0;
  unreportedPresses_ = 0;
}

void MouseDriver::applyPending() {
  while (!pending_.empty()) {
    const MouseReport& next = pending_.front();
    unsigned stillIgnored = ignored_ & next.buttons;  // a release ends the ignoring
    unsigned down = next.buttons & ~stillIgnored;
    unsigned released = buttons_ & ~down;
    // Nothing of this report is stored yet, so the next poll, after function 3 has cleared
    // unreportedPresses_, takes it whole.
    if (released & unreportedPresses_) return;  // keep the press visible until asked
    ignored_ = stillIgnored;
    unreportedPresses_ |= down & ~buttons_;
    buttons_ = down;
    moveTo(next.x, next.y);
    pending_.pop_front();
  }
}

void MouseDriver::call(MouseRegisters& regs) {
  if (!present_) return;
  auto setRange = [](int& low, int& high, std::uint16_t a, std::uint16_t b) {
    // The signed step reads 0xFFFB as -5, not 65531.
    int first = static_cast<std::int16_t>(a), second = static_cast<std::int16_t>(b);
    low = std::min(first, second);
    high = std::max(first, second);
  };
  switch (regs.ax) {
    case 0:
      reset();
      regs.ax = 0xFFFF;
      regs.bx = 2;
      break;
    case 1:
      if (shown_ < 0) ++shown_;
      break;
    case 2:
      --shown_;
      break;
    case 3:
      applyPending();
      regs.bx = static_cast<std::uint16_t>(buttons_);
      regs.cx = static_cast<std::uint16_t>(x_);
      regs.dx = static_cast<std::uint16_t>(y_);
      unreportedPresses_ = 0;
      break;
    case 4:
      moveTo(static_cast<std::int16_t>(regs.cx), static_cast<std::int16_t>(regs.dx));
      break;
    case 7:
      setRange(xMin_, xMax_, regs.cx, regs.dx);
      moveTo(x_, y_);
      break;
    case 8:
      setRange(yMin_, yMax_, regs.cx, regs.dx);
      moveTo(x_, y_);
      break;
    default:
      break;
  }
}

}  // namespace platform
