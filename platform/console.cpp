/*
 * Keeps a text screen in memory and shows it through a backend. Output goes through putChar and
 * putGlyph into screen_ at the cursor, inside the current window, and reaches the backend only in
 * flush, which the key-reading calls make first so that the user sees the picture before being
 * waited for. Input comes back through takeEvent, which sorts the backend's events into the key
 * queue, the mouse and the terminal size. Columns and rows count from 1 here and from 0 in
 * screen_, hence the many subtractions.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {

Console::Console(ConsoleBackend& backend, int width, int rows)
    : backend_(backend),
      screen_(width, rows),
      mouse_(backend.hasPointer(), screen_.width(), screen_.rows()) {
  window_ = {1, 1, screen_.width(), screen_.rows()};
  backend_.screenSizeChanged(screen_.width(), screen_.rows());
  terminalSize_ = backend_.terminalSize();
}

// Reading the flag clears it, so several changes of size between two calls are reported as one.
bool Console::takeTerminalResize() {
  const bool resized = terminalResized_;
  terminalResized_ = false;
  return resized;
}

void Console::setScreenSize(int width, int rows) {
  // The size is read back from screen_ afterwards, so the window, mouse and backend all get the
  // size the screen really has.
  screen_.reset(width, rows, Cell{U' ', attribute_});
  width = screen_.width();
  rows = screen_.rows();
  window_ = {1, 1, width, rows};
  cursorX_ = cursorY_ = 1;
  mouse_.setScreenSize(width, rows);
  backend_.screenSizeChanged(width, rows);
}

void Console::setTextColour(int foreground) {
  // Bits 4 to 6 hold the background and the rest belongs to the foreground, bit 7 included. From
  // attribute 0x1F, colour 0x0E gives 0x10 | 0x0E = 0x1E.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (foreground & 0x8F));
}

void Console::setBackground(int background) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((background & 0x07) << 4));
}

void Console::setColours(int foreground, int background) {
  setTextColour(foreground);
  setBackground(background);
}

bool Console::inScreen(int column, int row) const {
  return column >= 1 && row >= 1 && column <= screen_.width() && row <= screen_.rows();
}

void Console::setWindow(int left, int top, int right, int bottom) {
  // A rectangle that is reversed or leaves the screen is ignored whole, and window and cursor stay
  // as they were.
  if (!inScreen(left, top) || !inScreen(right, bottom) || left > right || top > bottom) return;
  window_ = {left, top, right, bottom};
  cursorX_ = left;
  cursorY_ = top;
}

void Console::gotoXY(int column, int row) {
  // Arguments count from the window's corner, while cursorX_ and cursorY_ hold screen positions.
  // In a window from column 10 to 20, column 11 is screen column 20 and column 12 is ignored.
  int x = window_.left + column - 1;
  int y = window_.top + row - 1;
  if (column < 1 || row < 1 || x > window_.right || y > window_.bottom) return;
  cursorX_ = x;
  cursorY_ = y;
}

void Console::clearCells(int left, int top, int right, int bottom) {
  const Cell blank{U' ', attribute_};
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) screen_.set(x - 1, y - 1, blank);
}

void Console::clearScreen() {
  clearCells(window_.left, window_.top, window_.right, window_.bottom);
  cursorX_ = window_.left;
  cursorY_ = window_.top;
}

void Console::clearToEndOfLine() { clearCells(cursorX_, cursorY_, window_.right, cursorY_); }

void Console::scrollWindowUp() {
  // Rows are copied from the top down, so each is read before it is overwritten. The source row y
  // + 1 is index y in screen_. A window of one row copies nothing and is just cleared.
  for (int y = window_.top; y < window_.bottom; ++y)
    for (int x = window_.left; x <= window_.right; ++x)
      screen_.set(x - 1, y - 1, screen_.at(x - 1, y));
  clearCells(window_.left, window_.bottom, window_.right, window_.bottom);
}

// The column stays as it is; going back to the left edge is the work of a carriage return.
void Console::newLine() {
  if (cursorY_ < window_.bottom) {
    ++cursorY_;
  } else {
    scrollWindowUp();
  }
}

void Console::putGlyph(std::uint8_t byte) {
  screen_.set(cursorX_ - 1, cursorY_ - 1, Cell{cp437ToUnicode(byte), attribute_});
  // The cursor wraps as soon as the last column is filled, so a glyph in the window's bottom right
  // cell scrolls the window at once.
  if (++cursorX_ > window_.right) {
    cursorX_ = window_.left;
    newLine();
  }
}

void Console::putChar(std::uint8_t byte) {
  switch (byte) {
    case '\r':
      cursorX_ = window_.left;
      break;
    case '\n':
      newLine();
      break;
    case '\a':
      bell();
      break;
    case '\b':
      // Only the cursor moves, and not past the window's left edge; the cell keeps its glyph.
      if (cursorX_ > window_.left) --cursorX_;
      break;
    default:
      putGlyph(byte);
      break;
  }
}

void Console::write(std::string_view bytes) {
  for (unsigned char b : bytes) putChar(b);
}

namespace {

std::string formatBytes(const char* format, std::va_list args) {
  std::va_list copy;
  // The first vsnprintf uses up its argument list, and a long text needs a second pass, so the
  // first pass works on a copy.
  va_copy(copy, args);
  char small[512];
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // The count leaves out the closing zero: 511 bytes still fit in the small buffer, 512 need the
  // big one.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, n);
  std::string big(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, args);
  big.resize(n);
  return big;
}

}  // namespace

void Console::vprint(const char* format, std::va_list args) { write(formatBytes(format, args)); }

void Console::print(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  write(formatBytes(format, args));
  va_end(args);
}

void Console::writeText(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (b == '\n') putChar('\r');
    putChar(b);
  }
}

// Of the control bytes only the line end and the bell act here. The others, carriage return and
// backspace among them, are drawn as glyphs and cannot move the cursor back.
void Console::writeProgramOutput(std::string_view bytes) {
  for (unsigned char b : bytes) {
    if (b == '\n')
      writeText("\n");
    else if (b == '\a')
      putChar(b);
    else
      putGlyph(b);
  }
}

void Console::printText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  writeText(formatBytes(format, args));
  va_end(args);
}

Cell Console::cellAt(int column, int row) const {
  if (!inScreen(column, row)) return Cell{};
  return screen_.at(column - 1, row - 1);
}

void Console::putCell(int column, int row, const Cell& cell) {
  if (inScreen(column, row)) screen_.set(column - 1, row - 1, cell);
}

bool Console::saveRegion(int left, int top, int right, int bottom, SavedRegion& out) const {
  // On failure out is left untouched.
  if (!inScreen(left, top) || !inScreen(right, bottom) || left > right || top > bottom)
    return false;
  out.width = right - left + 1;
  out.height = bottom - top + 1;
  out.cells.clear();
  out.cells.reserve(static_cast<size_t>(out.width) * out.height);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) out.cells.push_back(screen_.at(x - 1, y - 1));
  return true;
}

bool Console::restoreRegion(int left, int top, const SavedRegion& region) {
  int right = left + region.width - 1;
  int bottom = top + region.height - 1;
  // The count of cells must match the stated size, or the copy below would read past the end of
  // the vector.
  if (region.width < 1 || region.height < 1 ||
      region.cells.size() != static_cast<size_t>(region.width) * region.height ||
      !inScreen(left, top) || !inScreen(right, bottom))
    return false;
  size_t i = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) screen_.set(x - 1, y - 1, region.cells[i++]);
  return true;
}

bool Console::moveBlock(int left, int top, int right, int bottom, int destLeft, int destTop) {
  // The block is held in a copy, so source and destination may overlap. The source cells are not
  // blanked.
  SavedRegion block;
  if (!saveRegion(left, top, right, bottom, block)) return false;
  if (!inScreen(destLeft, destTop) ||
      !inScreen(destLeft + block.width - 1, destTop + block.height - 1))
    return false;
  return restoreRegion(destLeft, destTop, block);
}

void Console::flush() {
  CursorState cursor{cursorX_ - 1, cursorY_ - 1, shape_};
  // The cursor is compared as well, because a move alone changes no cell and would otherwise not
  // be shown.
  if (!screen_.anyDirty() && cursor == shownCursor_) return;
  backend_.present(screen_, cursor);
  screen_.clearDirty();
  shownCursor_ = cursor;
}

void Console::suspend() {
  flush();
  backend_.suspend();
}

void Console::resume() { backend_.resume(); }

void Console::takeEvent(bool wait) {
  auto event = backend_.poll(wait);
  if (!event) return;
  switch (event->kind) {
    case InputEvent::Kind::key:
      keys_.push_back({event->code, false});
      // A key without a character code is queued as two entries, 0 and then its scan code. Both go
      // in together, so a reader that gets the 0 can fetch the second without waiting.
      if (event->code == 0) keys_.push_back({event->scan, true});
      break;
    case InputEvent::Kind::mouse:
      mouse_.report(event->mouse);
      break;
    case InputEvent::Kind::resize:
      // A report that repeats the known size does not raise the flag.
      if (terminalSize_ != event->size) terminalResized_ = true;
      terminalSize_ = event->size;
      break;
    case InputEvent::Kind::other:
      break;
  }
}

bool Console::keyWaiting() {
  flush();
  if (keys_.empty()) takeEvent(false);
  return !keys_.empty();
}

Console::QueuedKey Console::nextKey() {
  // Mouse and resize events add no key, so the wait goes on until a key event arrives.
  flush();
  while (keys_.empty()) takeEvent(true);
  if (mouse_.hasPending()) mouse_.forgetReports();
  QueuedKey key = keys_.front();
  keys_.pop_front();
  return key;
}

int Console::readKey() { return nextKey().byte; }

int Console::readKeyEcho() {
  QueuedKey key = nextKey();
  if (key.byte != 0 && !key.isScan) putChar(key.byte);
  return key.byte;
}

// The -1 stands for no cancel key. Taking the value without a check relies on no key having that
// code.
std::string Console::readLine(int maxLength) { return *readLineOrCancel(maxLength, -1); }

std::optional<std::string> Console::readLineOrCancel(int maxLength, int cancel) {
  std::string line;
  for (;;) {
    int key = readKey();
    if (key == cancel) return std::nullopt;
    if (key == 0) {
      int scan = readKey();
      // The left arrow rubs out like backspace; any other extended key is dropped together with
      // its scan code.
      if (scan != keys::scan::left) continue;
      key = keys::backspace;
    }
    if (key == keys::enter) return line;
    if (key == keys::backspace || key == keys::ctrlBackspace) {
      if (!line.empty()) {
        line.pop_back();
        // Backspace only moves the cursor, so the old character is covered with a space and the
        // cursor moved back again.
        write("\b \b");
      }
      continue;
    }
    // Once the line is full, further characters are dropped without an echo, and only rubbing out,
    // Enter or the cancel key has an effect.
    if (key >= 32 && static_cast<int>(line.size()) < maxLength) {
      line += static_cast<char>(key);
      putChar(static_cast<std::uint8_t>(key));
    }
  }
}

void Console::mouse(MouseRegisters& regs) {
  if (regs.ax == 3) {
    flush();
    // One event is taken without waiting, so a program that keeps asking sees new reports. A key
    // that turns up here is queued for the next read.
    if (!mouse_.hasPending()) takeEvent(false);
  }
  mouse_.call(regs);
}

}  // namespace platform
