/*
 * Stands in for a terminal by playing a script: the input methods append steps to a queue and
 * return the backend for chaining, and poll() hands the steps out in order. Clock and terminal
 * size change only when poll() reaches their step, not when it is queued. The free functions at
 * the end read a console's cells back as CP437 text or attributes.
 */
#include "platform/headless.h"

#include "platform/cp437.h"

namespace platform {
namespace {

// Cells count from 1 and span 8 units each way, so column 3, row 2 reports 16, 8.
MouseReport cellReport(int column, int row, unsigned buttons) {
  return {8 * (column - 1), 8 * (row - 1), buttons};
}

}  // namespace

HeadlessBackend& HeadlessBackend::type(std::string_view bytes) {
  for (unsigned char b : bytes) key(b);
  return *this;
}

HeadlessBackend& HeadlessBackend::key(std::uint8_t code) {
  script_.push_back({InputEvent::key(code)});
  return *this;
}

HeadlessBackend& HeadlessBackend::extendedKey(std::uint8_t scan) {
  script_.push_back({InputEvent::extended(scan)});
  return *this;
}

HeadlessBackend& HeadlessBackend::press(int column, int row, unsigned buttons) {
  // Buttons add up until release() clears them all: pressing 1 and then 2 reports 3, and pointer
  // moves in between report what is held.
  buttons_ |= buttons;
  script_.push_back({InputEvent::pointer(cellReport(column, row, buttons_))});
  return *this;
}

HeadlessBackend& HeadlessBackend::release(int column, int row) {
  buttons_ = 0;
  script_.push_back({InputEvent::pointer(cellReport(column, row, 0))});
  return *this;
}

HeadlessBackend& HeadlessBackend::movePointer(int column, int row) {
  script_.push_back({InputEvent::pointer(cellReport(column, row, buttons_))});
  return *this;
}

HeadlessBackend& HeadlessBackend::click(int column, int row, unsigned buttons) {
  press(column, row, buttons);
  return release(column, row);
}

HeadlessBackend& HeadlessBackend::tick(int seconds) {
  script_.push_back({InputEvent::otherEvent(), seconds});
  return *this;
}

void HeadlessBackend::present(const ScreenBuffer&, const CursorState& cursor) {
  shownCursor_ = cursor;
  ++presentCount_;
}

void HeadlessBackend::suspend() {
  // Repeated calls while already suspended count once.
  if (!suspended_) ++suspendCount_;
  suspended_ = true;
}

HeadlessBackend& HeadlessBackend::resize(int width, int rows) {
  script_.push_back({InputEvent::resized({width, rows})});
  return *this;
}

std::optional<InputEvent> HeadlessBackend::poll(bool wait) {
  if (script_.empty()) {
    // A waiting poll on an empty script could never return, so it throws at once. Other polls may
    // come up empty idlePollLimit_ times in a row before the next one throws, which ends a program
    // that loops without waiting.
    if (wait || ++idlePolls_ > idlePollLimit_) throw HeadlessScriptEnded();
    return std::nullopt;
  }
  idlePolls_ = 0;
  Step step = script_.front();
  script_.pop_front();
  if (step.tickSeconds != 0) time_ = advanceTimeOfDay(time_, step.tickSeconds);
  // Without a pointer the mouse step is still used up, but arrives as an event of no particular
  // kind.
  if (step.event.kind == InputEvent::Kind::mouse && !pointer_) return InputEvent::otherEvent();
  if (step.event.kind == InputEvent::Kind::resize) terminalSize_ = step.event.size;
  return step.event;
}

std::string screenText(const Console& console, int column, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    auto byte = unicodeToCp437(console.cellAt(column + i, row).ch);
    text += static_cast<char>(byte.value_or('?'));
  }
  return text;
}

std::string screenRow(const Console& console, int row) {
  return screenText(console, 1, row, console.screenWidth());
}

std::vector<std::string> screenRows(const Console& console) {
  std::vector<std::string> rows;
  for (int row = 1; row <= console.screenLength(); ++row) {
    std::string text = screenRow(console, row);
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    rows.push_back(std::move(text));
  }
  return rows;
}

std::vector<std::uint8_t> screenAttributes(const Console& console, int column, int row,
                                           int length) {
  std::vector<std::uint8_t> attributes;
  for (int i = 0; i < length; ++i) attributes.push_back(console.cellAt(column + i, row).attribute);
  return attributes;
}

}  // namespace platform
