#include "platform/terminal.h"

// ncursesw is used only here.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/program_exit.h"
#include "platform/terminal_guard.h"
#include "platform/terminal_type.h"

namespace platform {
namespace {

// Time to tell a lone Esc from the start of a sequence.
constexpr int kEscapeDelayMs = 25;
// The key that leaves the program from the too-small notice.
constexpr std::uint8_t kCtrlC = 3;
// How long a polling loop sleeps when it finds nothing twice in a row.
constexpr int kIdlePollMs = 10;

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

// The PC colour numbers as ANSI colour numbers (blue and red, cyan and brown
// swap places).
constexpr short kAnsiColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::string capability(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

TerminalBackend* activeTerminal = nullptr;

}  // namespace

struct TerminalBackend::State {
  TerminalOptions options;
  int fd = -1;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  SCREEN* screen = nullptr;
  struct termios original {};
  bool active = false;  // the terminal is ours (not suspended, not given back)
  bool pointer = false;
  bool manyColours = false;
  bool colours = false;
  std::string cursorShapeCap;  // "Ss" where the terminal has it
  CursorShape shownShape = CursorShape::normal;
  bool shapeKnown = false;

  // What the program drew, as of the last present: the terminal shows exactly
  // this whenever it is big enough.
  int width = 80;
  int rows = 25;
  std::vector<Cell> drawn;
  CursorState cursor;
  bool tooSmall = false;
  // The terminal is to be painted whole at the next update: after it was
  // taken (or taken back) and after the screen changed size. Waiting for the
  // update paints the first screen once, not a blank one before it.
  bool repaintPending = false;

  std::vector<short> pairOf = std::vector<short>(256, -1);  // by attribute & 0x7F
  short nextPair = 1;

  // The terminal's size as the program last heard of it: a change is
  // reported as a resize event.
  TerminalSize reportedSize;

  std::string input;
  unsigned buttons = 0;
  int idlePolls = 0;

  void drawCell(int x, int y, const Cell& cell);
  void redrawAll();
  void showCursor();
  void selectCursorShape(CursorShape shape);
  void checkSize();
  // The terminal's size as the system has it now.
  TerminalSize currentSize() const;
  // A resize event when the terminal's size differs from the one reported.
  std::optional<InputEvent> sizeReport();
  void takeBack();
  // `final`: the program is done with the terminal, so keys and mouse reports
  // still on their way are dropped rather than left for the shell.
  void leave(bool final);
  attr_t attributesFor(std::uint8_t attribute, short& pair);
  bool readAvailable(int timeoutMs);
  void handleNotices();
};

attr_t TerminalBackend::State::attributesFor(std::uint8_t attribute, short& pair) {
  int fg = attributeForeground(attribute);
  int bg = attributeBackground(attribute);
  attr_t attrs = attributeBlink(attribute) ? A_BLINK : A_NORMAL;
  pair = 0;
  if (!colours) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
    return attrs;
  }
  int key = manyColours ? (fg | bg << 4) : ((fg & 7) | bg << 4);
  if (!manyColours && (fg & 8)) attrs |= A_BOLD;  // bright as bold on 8-colour terminals
  if (key == 0x07) return attrs;  // light grey on black is pair 0, so 64 pairs cover 8 colours
  short& slot = pairOf[key];
  if (slot < 0) {
    if (nextPair >= COLOR_PAIRS) {
      slot = 0;
    } else {
      short foreground = static_cast<short>(kAnsiColour[fg & 7] + (manyColours && (fg & 8) ? 8 : 0));
      init_pair(nextPair, foreground, kAnsiColour[bg]);
      slot = nextPair++;
    }
  }
  pair = slot;
  return attrs;
}

void TerminalBackend::State::drawCell(int x, int y, const Cell& cell) {
  char32_t ch = cell.ch;
  if (ch < 0x20 || ch == 0x7F) ch = cp437ToUnicode(static_cast<std::uint8_t>(ch));  // never a control
  if ((ch >= 0x7F && ch < 0xA0) || ch > 0x10FFFF || wcwidth(static_cast<wchar_t>(ch)) != 1)
    ch = U'?';
  wchar_t text[2] = {static_cast<wchar_t>(ch), 0};
  short pair = 0;
  attr_t attrs = attributesFor(cell.attribute, pair);
  cchar_t c;
  setcchar(&c, text, attrs, pair, nullptr);
  mvadd_wch(y, x, &c);
}

void TerminalBackend::State::redrawAll() {
  if (!active) return;
  repaintPending = false;
  checkSize();
  erase();
  if (tooSmall) {
    attrset(A_NORMAL);
    char notice[128];
    std::snprintf(notice, sizeof notice,
                  "The terminal is smaller than the screen. Please make it at least %d x %d, "
                  "or press Ctrl-C to leave.",
                  width, rows);
    // Word by word, so that the notice fits however narrow the terminal is.
    int line = 0, column = 0;
    for (const char* word = notice; *word && line < LINES;) {
      int length = static_cast<int>(std::strcspn(word, " "));
      if (column > 0 && column + 1 + length > COLS) {
        ++line;
        column = 0;
      }
      if (column > 0) ++column;
      mvaddnstr(line, column, word, std::max(0, std::min(length, COLS - column)));
      column += length;
      word += length;
      while (*word == ' ') ++word;
    }
    curs_set(0);
    shapeKnown = false;  // the notice hid the cursor behind the program's back
  } else {
    // erase() has left every cell a blank in the default colours, light grey
    // on black: only the other cells need drawing. A blank screen, as every
    // start and every change of size has, costs next to nothing.
    const Cell blank{};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const Cell& cell = drawn[static_cast<size_t>(y) * width + x];
        if (!(cell == blank)) drawCell(x, y, cell);
      }
    showCursor();
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalBackend::State::showCursor() {
  if (!shapeKnown || shownShape != cursor.shape) selectCursorShape(cursor.shape);
  move(cursor.y, cursor.x);
}

void TerminalBackend::State::selectCursorShape(CursorShape shape) {
  if (shape == CursorShape::hidden) {
    curs_set(0);
  } else {
    // Every visible shape is selected from the normal cursor: where a
    // description's "very visible" sequence does not itself show a hidden
    // cursor (tmux, screen), going straight from hidden to block would leave
    // the cursor hidden.
    curs_set(1);
    if (shape == CursorShape::block) curs_set(2);
    if (!cursorShapeCap.empty()) {
      // Written beside curses (whose own output is flushed after every
      // change of visibility); putp() would send it to standard output
      // instead of the terminal.
      std::fputs(tparm(cursorShapeCap.data(), shape == CursorShape::block ? 2 : 4), out);
      std::fflush(out);
    }
  }
  shownShape = shape;
  shapeKnown = true;
}

void TerminalBackend::State::checkSize() {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS)) {
    resize_term(size.ws_row, size.ws_col);
    // What the terminal shows after a change of size (or a burst of them) is
    // not what curses last sent: the next update clears it and paints all.
    clearok(curscr, TRUE);
  }
  const bool wasTooSmall = tooSmall;
  tooSmall = LINES < rows || COLS < width;
  if (tooSmall != wasTooSmall) clearok(curscr, TRUE);  // no piece of the notice or of the screen stays
}

TerminalSize TerminalBackend::State::currentSize() const {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    return {size.ws_col, size.ws_row};
  return {COLS, LINES};
}

std::optional<InputEvent> TerminalBackend::State::sizeReport() {
  const TerminalSize now = currentSize();
  if (now == reportedSize) return std::nullopt;
  reportedSize = now;
  return InputEvent::resized(now);
}

void TerminalBackend::State::takeBack() {
  if (active) return;
  if (options.keepOutput) terminal_guard::keepOutput();
  // After endwin() the next update puts the terminal back into the program's
  // modes and repaints it whole.
  reset_prog_mode();
  if (pointer) std::fputs(kMouseOn, out);
  std::fflush(out);
  terminal_guard::arm(fd, original, std::string(kMouseOff) + capability("sgr0") +
                                        capability("cnorm") + capability("Se") + capability("rmcup"));
  active = true;
  shapeKnown = false;
  clearok(curscr, TRUE);
  repaintPending = true;
}

void TerminalBackend::State::leave(bool final) {
  if (!active) return;
  active = false;
  if (pointer) std::fputs(kMouseOff, out);
  std::fflush(out);
  attrset(A_NORMAL);
  curs_set(1);
  if (!cursorShapeCap.empty()) std::fputs(capability("Se").c_str(), out);
  std::fflush(out);
  endwin();
  std::fflush(out);
  terminal_guard::disarm();
  ::tcsetattr(fd, TCSADRAIN, &original);
  if (final) ::tcflush(fd, TCIFLUSH);
  if (options.keepOutput) terminal_guard::releaseOutput();
}

void TerminalBackend::State::handleNotices() {
  if (terminal_guard::takeContinued() && active) {
    // The stop gave the terminal back behind curses' back: leave in curses'
    // eyes too, so that taking it again sets every mode and repaints.
    endwin();
    active = false;
    takeBack();
    redrawAll();  // the program may be waiting for a key: paint now
  }
  if (terminal_guard::takeResized()) redrawAll();
}

bool TerminalBackend::State::readAvailable(int timeoutMs) {
  struct pollfd fds[2] = {{fd, POLLIN, 0}, {terminal_guard::wakeFd(), POLLIN, 0}};
  int count = fds[1].fd >= 0 ? 2 : 1;
  int ready = ::poll(fds, count, timeoutMs);
  if (ready <= 0) return false;
  if (count == 2 && (fds[1].revents & POLLIN)) handleNotices();
  if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
  char buffer[256];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    input.append(buffer, static_cast<size_t>(n));
    return true;
  }
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    // The terminal is gone (hang-up): nothing will ever come.
    leave(true);
    throw ProgramExit(1, "The terminal was closed\n");
  }
  return false;
}

TerminalBackend::TerminalBackend(const TerminalOptions& options) : state_(new State) {
  State& s = *state_;
  s.options = options;
  if (activeTerminal != nullptr) throw std::logic_error("a terminal backend is already open");

  // Wide characters need a UTF-8 locale for the output.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  std::string device = options.device.empty() ? "/dev/tty" : options.device;
  s.fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.fd < 0) throw ProgramExit(1, "Cannot open the terminal " + device + "\n");
  const char* type = options.type.empty() ? std::getenv("TERM") : options.type.c_str();
  if (type && !terminal_type::canPlaceCursor(type, s.fd)) {
    ::close(s.fd);
    throw ProgramExit(1, std::string("The terminal type ") + type +
                             " cannot place the cursor: set TERM to your terminal's type\n");
  }
  ::tcgetattr(s.fd, &s.original);
  s.out = ::fdopen(::fcntl(s.fd, F_DUPFD_CLOEXEC, 3), "w");
  s.in = ::fdopen(::fcntl(s.fd, F_DUPFD_CLOEXEC, 3), "r");
  // Our handlers first, so that curses does not put its own in their place.
  if (options.handleSignals) terminal_guard::installSignalHandlers();
  s.screen = (s.out && s.in && type) ? newterm(type, s.out, s.in) : nullptr;
  if (s.screen == nullptr) {
    if (s.out) std::fclose(s.out);
    if (s.in) std::fclose(s.in);
    ::close(s.fd);
    if (options.handleSignals) terminal_guard::removeSignalHandlers();
    throw ProgramExit(1, std::string("Cannot use the terminal") + (type ? std::string(" type ") + type : "") + "\n");
  }
  set_term(s.screen);

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  // Raw mode in full: no signals from keys, no flow control, no CR/LF
  // translation, eight-bit input.
  struct termios modes {};
  ::tcgetattr(s.fd, &modes);
  modes.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
  modes.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  ::tcsetattr(s.fd, TCSADRAIN, &modes);
  // Reads wait in poll(), so the descriptor stays blocking: curses writes a
  // large redraw through the same open file and must never see it refused.
  def_prog_mode();
  // Until curses has once given the terminal back and taken it again, it
  // writes its output out after every move of the cursor: some fifty writes
  // for a screen of rows. Leaving and coming back once now makes every update
  // one write. Its shell modes are the program's meanwhile, so that keys
  // typed already never meet the line discipline (leave() puts the user's
  // modes back itself); and the colours are not set up yet, so that coming
  // back does not reset the terminal's palette.
  def_shell_mode();
  endwin();
  doupdate();
  // Every update is drawn whole, keys typed ahead or not: what the program
  // drew reaches the terminal, and an update asks nothing of the input.
  typeahead(-1);

  if (has_colors()) {
    start_color();
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    s.colours = true;
    s.manyColours = COLORS >= 16;
  }
  s.cursorShapeCap = capability("Ss");
  std::string typeName = type;
  bool xtermLike = false;
  for (const char* family : {"xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot",
                             "wezterm", "vte", "gnome", "konsole", "st-", "putty", "iterm"})
    xtermLike |= typeName.rfind(family, 0) == 0;
  s.pointer = xtermLike || !capability("kmous").empty();
  if (typeName == "linux") s.pointer = false;

  activeTerminal = this;
  addExitHook([] {
    if (activeTerminal) activeTerminal->state_->leave(true);
  });
  s.drawn.assign(static_cast<size_t>(s.width) * s.rows, Cell{});
  s.takeBack();
  s.reportedSize = s.currentSize();
}

TerminalBackend::~TerminalBackend() {
  State& s = *state_;
  s.leave(true);
  if (activeTerminal == this) activeTerminal = nullptr;
  delscreen(s.screen);
  if (s.options.handleSignals) terminal_guard::removeSignalHandlers();
  std::fclose(s.out);
  std::fclose(s.in);
  ::close(s.fd);
}

void TerminalBackend::suspend() { state_->leave(false); }

void TerminalBackend::resume() { state_->takeBack(); }

void TerminalBackend::screenSizeChanged(int width, int rows) {
  State& s = *state_;
  s.width = width;
  s.rows = rows;
  s.drawn.assign(static_cast<size_t>(width) * rows, Cell{});
  s.cursor = {};
  s.repaintPending = true;
}

void TerminalBackend::present(const ScreenBuffer& screen, const CursorState& cursor) {
  State& s = *state_;
  if (screen.width() != s.width || screen.rows() != s.rows) {
    s.width = screen.width();
    s.rows = screen.rows();
    s.drawn.assign(static_cast<size_t>(s.width) * s.rows, Cell{U'\0', 0});
  }
  bool changed = false;
  for (int y = 0; y < s.rows; ++y) {
    ScreenBuffer::Span span = screen.dirty(y);
    for (int x = span.first; x < span.end; ++x) {
      Cell& shown = s.drawn[static_cast<size_t>(y) * s.width + x];
      if (shown == screen.at(x, y)) continue;
      shown = screen.at(x, y);
      changed = true;
      if (s.active && !s.tooSmall && !s.repaintPending) s.drawCell(x, y, shown);
    }
  }
  bool cursorMoved = cursor != s.cursor;
  s.cursor = cursor;
  if (s.active && s.repaintPending) {
    s.redrawAll();
    return;
  }
  if (!s.active || s.tooSmall || (!changed && !cursorMoved)) return;
  s.showCursor();
  wnoutrefresh(stdscr);
  doupdate();
}

std::optional<InputEvent> TerminalBackend::poll(bool wait) {
  State& s = *state_;
  if (!s.active) s.takeBack();  // a program reading keys wants the terminal
  if (s.repaintPending) s.redrawAll();
  for (;;) {
    // A resize (noticed while waiting, or while the terminal was given back)
    // comes before the keys typed after it.
    if (std::optional<InputEvent> resized = s.sizeReport()) return resized;
    if (s.input.empty()) {
      int timeout = wait ? -1 : (s.idlePolls > 0 ? kIdlePollMs : 0);
      if (!s.readAvailable(timeout)) {
        if (!wait) {
          ++s.idlePolls;
          return std::nullopt;
        }
        continue;
      }
    }
    s.idlePolls = 0;
    DecodedInput decoded = decodeTerminalInput(s.input, true, s.buttons);
    if (decoded.consumed == 0) {
      // Possibly the start of a sequence: give the rest a moment to come.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEscapeDelayMs);
      while (decoded.consumed == 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        bool more = left > 0 && s.readAvailable(static_cast<int>(left));
        decoded = decodeTerminalInput(s.input, more, s.buttons);
      }
    }
    s.input.erase(0, decoded.consumed);
    if (s.tooSmall) {
      // Keys typed at the notice would act on a screen nobody sees; only the
      // way out that the notice offers is taken.
      if (decoded.event && decoded.event->kind == InputEvent::Kind::key && decoded.event->code == kCtrlC) {
        s.leave(true);
        throw ProgramExit(1, "Left at the notice that the terminal is too small for the screen\n");
      }
      s.checkSize();
      if (s.tooSmall) continue;
      s.redrawAll();
    }
    if (!decoded.event) return InputEvent::otherEvent();
    return decoded.event;
  }
}

void TerminalBackend::bell(int, int) {
  if (!state_->active) return;
  beep();
}

TimeOfDay TerminalBackend::timeOfDay() { return localTimeOfDay(); }

bool TerminalBackend::hasPointer() const { return state_->pointer; }

std::optional<TerminalSize> TerminalBackend::terminalSize() { return state_->currentSize(); }

}  // namespace platform
