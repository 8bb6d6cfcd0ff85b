// The headless backend: a console for tests, driven by a script.
//
// A test queues keys, extended keys, clicks and clock ticks; the console takes
// them in order, one per look at the input, so a waiting loop sees the clock
// move between keys exactly as scripted. A program that waits for input when
// the script is used up gets HeadlessScriptEnded, so a test never hangs: a
// blocking read throws at once, a polling loop after a long run of empty polls.
// The screen is read back through the Console (cellAt) or with the helpers
// below as CP437 text and attributes; the bell and the shown cursor are kept.
#pragma once

#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/console_backend.h"

namespace platform {

class HeadlessScriptEnded : public std::runtime_error {
 public:
  HeadlessScriptEnded() : std::runtime_error("the program waited for input after the script ended") {}
};

class HeadlessBackend : public ConsoleBackend {
 public:
  struct Bell {
    int frequencyHz;
    int durationMs;
  };

  HeadlessBackend() = default;

  // --- Script ---
  // Each byte of `bytes` as one key (CP437 codes; "\r" is Enter, "\x1b" Esc).
  HeadlessBackend& type(std::string_view bytes);
  HeadlessBackend& key(std::uint8_t code);
  // An extended key: 0 and then `scan` (keys.h).
  HeadlessBackend& extendedKey(std::uint8_t scan);
  // A press at the cell (column, row, 1-based) with `buttons` (mouse.h) and the
  // release at the same place.
  HeadlessBackend& click(int column, int row, unsigned buttons = mouse_buttons::left);
  // The halves of a click, and a move without buttons change, for drags.
  HeadlessBackend& press(int column, int row, unsigned buttons = mouse_buttons::left);
  HeadlessBackend& release(int column, int row);
  HeadlessBackend& movePointer(int column, int row);
  // The clock moves on by `seconds` when the program reaches this point.
  HeadlessBackend& tick(int seconds = 1);
  // The terminal becomes `width` x `rows` when the program reaches this point.
  HeadlessBackend& resize(int width, int rows);
  bool scriptEnded() const { return script_.empty(); }
  // How many events are still queued.
  size_t scriptLeft() const { return script_.size(); }

  // --- Settings ---
  void setTime(TimeOfDay time) { time_ = time; }
  // A backend without pointer device: the mouse driver does not answer. Takes
  // effect for consoles made after the call.
  void setPointer(bool present) { pointer_ = present; }
  // The terminal's size from the start; without it the backend has none.
  // Takes effect for consoles made after the call.
  void setTerminalSize(int width, int rows) { terminalSize_ = TerminalSize{width, rows}; }
  // Empty polls in a row after the script ended before HeadlessScriptEnded.
  void setIdlePollLimit(int limit) { idlePollLimit_ = limit; }

  // --- What the user would have seen and heard ---
  int bellCount() const { return static_cast<int>(bells_.size()); }
  const std::vector<Bell>& bells() const { return bells_; }
  // The cursor as last shown (0-based, whole screen) and how often the screen
  // was shown.
  const CursorState& shownCursor() const { return shownCursor_; }
  int presentCount() const { return presentCount_; }
  // How often the terminal was given back for a child program, and whether it
  // is given back now.
  int suspendCount() const { return suspendCount_; }
  bool suspended() const { return suspended_; }

  // ConsoleBackend
  void screenSizeChanged(int, int) override {}
  void present(const ScreenBuffer& screen, const CursorState& cursor) override;
  std::optional<InputEvent> poll(bool wait) override;
  void bell(int frequencyHz, int durationMs) override { bells_.push_back({frequencyHz, durationMs}); }
  TimeOfDay timeOfDay() override { return time_; }
  bool hasPointer() const override { return pointer_; }
  std::optional<TerminalSize> terminalSize() override { return terminalSize_; }
  void suspend() override;
  void resume() override { suspended_ = false; }

 private:
  struct Step {
    InputEvent event;
    int tickSeconds = 0;  // a clock tick when not 0
  };

  std::deque<Step> script_;
  TimeOfDay time_{12, 0, 0};
  std::optional<TerminalSize> terminalSize_;
  bool pointer_ = true;
  unsigned buttons_ = 0;  // buttons held down by the script so far
  int idlePolls_ = 0;
  int idlePollLimit_ = 100000;
  std::vector<Bell> bells_;
  CursorState shownCursor_;
  int presentCount_ = 0;
  int suspendCount_ = 0;
  bool suspended_ = false;
};

// --- Reading the screen back ---
// The cells from (column, row) on, `length` of them, as CP437 bytes (a glyph
// outside the code page reads as '?').
std::string screenText(const Console& console, int column, int row, int length);
// A whole row as CP437 bytes.
std::string screenRow(const Console& console, int row);
// Every row, top to bottom, with trailing blanks cut: handy in failure messages.
std::vector<std::string> screenRows(const Console& console);
// The attribute bytes of `length` cells from (column, row) on.
std::vector<std::uint8_t> screenAttributes(const Console& console, int column, int row, int length);

}  // namespace platform
