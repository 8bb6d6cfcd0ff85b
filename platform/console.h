// The console: a PC text screen in memory, drawn with DOS console semantics and
// shown by a backend.
//
// Coordinates are 1-based (column, row), row 1 at the top. Text output, the
// cursor and clearing work inside the output window, which starts as the whole
// screen; saving, restoring and moving blocks and reading cells use whole-screen
// coordinates. Every operation that takes text takes CP437 bytes and puts their
// glyphs into the cells through the one table (cp437.h).
//
// Output written through putChar(), write() and print() acts on control bytes as
// the DOS console does: "\r" goes to the first column of the window, "\n" one
// row down in the same column, "\a" sounds the bell, "\b" goes one column left
// (never past the window's edge, nothing erased); any other byte is written as
// its glyph. Text wraps at the window's right edge and the window scrolls up one
// row when the cursor moves below its bottom. writeText() and printText() are
// the standard-output form, where "\n" also returns to the first column.
//
// Keys arrive in DOS form: a character code, or 0 followed by the scan code of
// an extended key (keys.h names them). The backend shows what was drawn when
// the program looks for input (keyWaiting(), the read calls, mouse function 3)
// or calls flush().
//
// Pointer reports that mouse function 3 has not taken when the program reads a
// key came while the program looked at the keyboard alone (an input line, a
// read call waiting for a key): they are forgotten, buttons included
// (MouseDriver::forgetReports()), so a click made there never acts on the
// screen that polls the pointer next.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console_backend.h"
#include "platform/console_cells.h"
#include "platform/mouse.h"

namespace platform {

// The output window, whole-screen coordinates, 1-based, inclusive.
struct TextWindow {
  int left = 1;
  int top = 1;
  int right = 80;
  int bottom = 25;

  friend bool operator==(const TextWindow&, const TextWindow&) = default;
};

// A block of cells taken by saveRegion(), put back whole by restoreRegion().
struct SavedRegion {
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;  // row by row
};

class Console {
 public:
  // The screen starts at `width` x `rows`, cleared in light grey on black.
  explicit Console(ConsoleBackend& backend, int width = 80, int rows = 25);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // --- Screen size (the text mode) ---
  // Selects a screen of `width` x `rows` cells (1 to 255 each): the screen is
  // cleared in the current attribute, the window is the whole screen, the
  // cursor goes to (1, 1) and the mouse range to the whole screen.
  void setScreenSize(int width, int rows);
  int screenWidth() const { return screen_.width(); }
  int screenLength() const { return screen_.rows(); }
  // The terminal's size as last reported by the backend (nothing when it has
  // none). The console never follows it by itself: a program that wants its
  // screen to fill the terminal takes each change with takeTerminalResize()
  // at a moment when it can draw anew, and selects the size it wants.
  std::optional<TerminalSize> terminalSize() const { return terminalSize_; }
  // True once after each change of the terminal's size that the input brought.
  bool takeTerminalResize();
  // The direct-video switch; the screen looks the same either way.
  void setDirectVideo(bool direct) { directVideo_ = direct; }
  bool directVideo() const { return directVideo_; }

  // --- Colours ---
  // Foreground 0-15 (a value with bit 7 set also sets blink), background 0-7.
  void setTextColour(int foreground);
  void setBackground(int background);
  void setColours(int foreground, int background);
  void setAttribute(std::uint8_t attribute) { attribute_ = attribute; }
  std::uint8_t attribute() const { return attribute_; }

  // --- Output window ---
  // Ignored when the corners are not inside the screen in the right order.
  void setWindow(int left, int top, int right, int bottom);
  const TextWindow& window() const { return window_; }

  // --- Cursor ---
  // Window coordinates; a position outside the window is ignored.
  void gotoXY(int column, int row);
  int whereX() const { return cursorX_ - window_.left + 1; }
  int whereY() const { return cursorY_ - window_.top + 1; }
  void setCursorShape(CursorShape shape) { shape_ = shape; }
  CursorShape cursorShape() const { return shape_; }

  // --- Clearing ---
  // The window in the current attribute; cursor to its top left.
  void clearScreen();
  // From the cursor to the window's right edge; the cursor stays.
  void clearToEndOfLine();

  // --- Character and formatted output (CP437 bytes) ---
  void putChar(std::uint8_t byte);
  void write(std::string_view bytes);
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void vprint(const char* format, std::va_list args);
  // Standard-output form: "\n" is a line end (first column of the next row).
  void writeText(std::string_view bytes);
  void printText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // What another program wrote to its standard output, shown as text: its line
  // ends and bells act as in writeText(); every other byte, a carriage return
  // or a backspace too, shows as its glyph, so that nothing it passes on (a
  // text of the base) moves the cursor over what is shown.
  void writeProgramOutput(std::string_view bytes);

  // --- Cells (whole-screen coordinates) ---
  // A cell outside the screen reads as a blank.
  Cell cellAt(int column, int row) const;
  void putCell(int column, int row, const Cell& cell);
  // False, with nothing done, when the rectangle is not inside the screen.
  bool saveRegion(int left, int top, int right, int bottom, SavedRegion& out) const;
  bool restoreRegion(int left, int top, const SavedRegion& region);
  // Copies the block to the same size at (destLeft, destTop); overlapping
  // blocks are copied as if through a buffer.
  bool moveBlock(int left, int top, int right, int bottom, int destLeft, int destTop);

  // --- Keyboard ---
  bool keyWaiting();
  // A key without echo: the code, or 0 and then the scan code on the next call.
  int readKey();
  // As readKey(), writing the character through putChar() (extended keys and
  // their scan codes are not echoed).
  int readKeyEcho();
  // A line with echo: printable bytes (32-255) are added and echoed while the
  // line is shorter than `maxLength`, further ones are dropped; Backspace and
  // the Left arrow take back the last one; Enter ends. Other keys are dropped.
  std::string readLine(int maxLength);
  // As readLine(), except that the key `cancel` (a character code) ends the
  // input at once and gives nothing.
  std::optional<std::string> readLineOrCancel(int maxLength, int cancel);

  // --- Mouse driver (mouse.h) ---
  void mouse(MouseRegisters& regs);
  const MouseDriver& mouseDriver() const { return mouse_; }

  // --- Speaker and clock ---
  // The speaker at `frequencyHz` for `durationMs`; the terminal can only ring
  // its bell. bell() with no arguments is the bell character.
  void bell(int frequencyHz = 0, int durationMs = 0) { backend_.bell(frequencyHz, durationMs); }
  TimeOfDay timeOfDay() { return backend_.timeOfDay(); }

  // Shows what was drawn now, without waiting for input.
  void flush();

  // Around a child program: suspend() shows what was drawn and gives the
  // terminal back (normal modes, cursor and colours); resume() takes it again
  // and shows the screen as it was. ConsoleSuspension does both.
  void suspend();
  void resume();

  const ScreenBuffer& screen() const { return screen_; }
  ConsoleBackend& backend() { return backend_; }

 private:
  bool inScreen(int column, int row) const;
  void putGlyph(std::uint8_t byte);
  void newLine();
  void scrollWindowUp();
  void clearCells(int left, int top, int right, int bottom);
  void takeEvent(bool wait);
  struct QueuedKey {
    std::uint8_t byte;
    bool isScan;  // the second byte of an extended key
  };
  QueuedKey nextKey();

  ConsoleBackend& backend_;
  ScreenBuffer screen_;
  MouseDriver mouse_;
  TextWindow window_;
  int cursorX_ = 1;  // whole-screen, 1-based
  int cursorY_ = 1;
  CursorShape shape_ = CursorShape::normal;
  CursorState shownCursor_{-1, -1, CursorShape::normal};
  std::uint8_t attribute_ = 0x07;
  bool directVideo_ = true;
  std::optional<TerminalSize> terminalSize_;
  bool terminalResized_ = false;
  std::deque<QueuedKey> keys_;
};

// Gives the terminal back for its lifetime.
class ConsoleSuspension {
 public:
  explicit ConsoleSuspension(Console& console) : console_(console) { console_.suspend(); }
  ~ConsoleSuspension() { console_.resume(); }
  ConsoleSuspension(const ConsoleSuspension&) = delete;
  ConsoleSuspension& operator=(const ConsoleSuspension&) = delete;

 private:
  Console& console_;
};

}  // namespace platform
