// What the console needs from a backend: show the cells, deliver input, sound
// the bell and tell the time. The terminal backend (terminal.h) and the headless
// backend of the tests (headless.h) are the two that exist.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/console_cells.h"
#include "platform/mouse.h"

namespace platform {

enum class CursorShape { normal, block, hidden };

// Where the cursor is (0-based, whole screen) and how it looks.
struct CursorState {
  int x = 0;
  int y = 0;
  CursorShape shape = CursorShape::normal;

  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The size of the terminal that shows the screen, in cells.
struct TerminalSize {
  int width = 0;
  int rows = 0;

  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct InputEvent {
  enum class Kind {
    key,     // `code`, or code 0 and `scan` for an extended key
    mouse,   // a pointer report
    resize,  // the terminal is now `size`
    other,   // consumed by the backend itself (a clock tick)
  };
  Kind kind = Kind::other;
  std::uint8_t code = 0;
  std::uint8_t scan = 0;
  MouseReport mouse;
  TerminalSize size;

  static InputEvent key(std::uint8_t code) { return {Kind::key, code, 0, {}, {}}; }
  static InputEvent extended(std::uint8_t scan) { return {Kind::key, 0, scan, {}, {}}; }
  static InputEvent pointer(MouseReport report) { return {Kind::mouse, 0, 0, report, {}}; }
  static InputEvent resized(TerminalSize size) { return {Kind::resize, 0, 0, {}, size}; }
  static InputEvent otherEvent() { return {}; }
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;

  // The program chose a new screen size.
  virtual void screenSizeChanged(int width, int rows) = 0;
  // Shows the dirty spans of `screen` and the cursor. The console calls it
  // whenever the program is about to wait for input, and clears the spans after.
  virtual void present(const ScreenBuffer& screen, const CursorState& cursor) = 0;
  // The next input event. Without `wait` it returns nothing when none is there
  // (a backend may pause briefly so that polling loops do not spin); with
  // `wait` it blocks until one comes.
  virtual std::optional<InputEvent> poll(bool wait) = 0;
  // The speaker: 0 Hz for the plain bell character.
  virtual void bell(int frequencyHz, int durationMs) = 0;
  virtual TimeOfDay timeOfDay() = 0;
  // True when pointer reports can come.
  virtual bool hasPointer() const = 0;
  // The terminal's size now; nothing when the backend has no size of its own.
  // A change of it later arrives as a resize event.
  virtual std::optional<TerminalSize> terminalSize() { return std::nullopt; }
  // Gives the terminal back around a child program, and takes it again. The
  // screen is shown anew on resume.
  virtual void suspend() {}
  virtual void resume() {}
};

}  // namespace platform
