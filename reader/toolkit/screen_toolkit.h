// The screen toolkit every screen of the reader draws and waits through.
//
// The screen is the console's text screen, addressed by 1-based (column, row)
// with row 1 at the top; its last row is the button row of every screen. The
// toolkit holds no state of its own beyond what ScreenContext carries: the
// console, the reader's configuration (colours, beep mode, mouse park
// position, language) and the one register block of the mouse driver.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "reader/config/bilingual.h"
#include "reader/config/reader_config.h"

namespace reader {

// What the screen shows under a modal (a box, an input line, a question, a
// form drawn over a screen), so that a modal can draw it anew at once when the
// terminal changes size while it waits (backdrop.h has the operations).
struct Backdrop {
  // Something drawn over the screen: a box, or a form while it is open.
  struct Drawn {
    uint64_t id = 0;
    std::function<void()> draw;
  };

  // Draws the screen shown in full at the screen's current size; empty when
  // the screen shown cannot be drawn again. clearScreen() empties it and
  // `over`: whatever is drawn next is another screen.
  std::function<void()> screen;
  const void* owner = nullptr;  // who registered `screen`
  std::vector<Drawn> over;      // bottom to top
  uint64_t lastId = 0;
};

struct ScreenContext {
  platform::Console& console;
  const ReaderConfig& config;
  // Every mouse driver call passes its values in and out through this block.
  platform::MouseRegisters mouse{};
  Backdrop backdrop{};

  bool italian() const { return config.italian(); }
};

// The English or the Italian form of a text, by the configured language.
inline std::string_view pick(const ScreenContext& ctx, const Bilingual& text) { return pick(ctx.config, text); }

// Text colour and background from two colour entries of the configuration.
void useColours(ScreenContext& ctx, ColourEntry text, ColourEntry background);

// The screen at its wanted size (screen_size.h: the configured one, or the
// terminal's), cleared, with the mouse reset, ranged over the whole screen
// and parked.
void setUpScreen(ScreenContext& ctx);
// Message text on background, screen cleared, cursor at (1, 1). The backdrop
// is forgotten with what the screen showed.
void clearScreen(ScreenContext& ctx);

// --- Mouse driver calls ---
void resetMouse(ScreenContext& ctx);
void showMouse(ScreenContext& ctx);
void hideMouse(ScreenContext& ctx);
// The buttons of `mask` (1 left, 2 right) down now; every button reads as
// released when no driver answers.
bool mouseButtonDown(ScreenContext& ctx, unsigned mask);
// Pointer position in pixels, 8 per cell.
int mouseX(ScreenContext& ctx);
int mouseY(ScreenContext& ctx);
void setMousePosition(ScreenContext& ctx, int x, int y);
void setMouseRange(ScreenContext& ctx, int xMin, int yMin, int xMax, int yMax);
// Puts the pointer where `mouseParkPosition` says: 0 centre, 1 top left,
// 2 top right, 3 bottom left, 4 bottom right; any other value leaves it.
void parkMouse(ScreenContext& ctx);
// Waits until both buttons are up, keeping the clock current when asked.
void waitButtonsUp(ScreenContext& ctx, bool showingClock);

// --- Cursor shapes ---
void cursorNormal(ScreenContext& ctx);
void cursorBlock(ScreenContext& ctx);
void cursorHidden(ScreenContext& ctx);

// The refusal beep: nothing when `beepMode` is 0, else 500 Hz, short when a
// key is already waiting and longer when none is.
void beep(ScreenContext& ctx);

// The time of day at column 70 of row 1 in the clock colours (on a wider
// screen as far from its right edge); the cursor and the current colours stay
// as they were.
void showClock(ScreenContext& ctx);
// The first column of the clock on a screen of `width` columns.
int clockColumn(int width);

// Waits, without the clock, for a key or a click: the key code (0 for an
// extended key, whose scan code is dropped), -1 for the left button, -2 for
// another; a click returns once both buttons are up. Over a screen that can be
// drawn again (backdrop.h), a resize draws it anew at once with the boxes over
// it. `eachPass`, when given, runs on every pass of the wait (a screen that
// follows the terminal's size by itself draws itself anew there).
int waitKeyOrClick(ScreenContext& ctx, const std::function<void()>& eachPass = {});

// Writes CP437 bytes as glyphs into the cells from (column, row) on in the
// current colours, without wrapping and without acting on control bytes, so a
// field's text stays in its field whatever bytes it holds. The cursor stays.
void writeGlyphs(ScreenContext& ctx, int column, int row, std::string_view bytes);
// `count` blanks the same way.
void writeBlanks(ScreenContext& ctx, int column, int row, int count);

// The whole screen, saved and put back, around a screen that covers it (the
// help pages, the shell, the editor). The cursor position comes back with it.
class ScreenSave {
 public:
  // Takes the buffer for the whole screen; a buffer that cannot be had ends
  // the program with "Fatal error: Not enought memory" and exit code 255.
  explicit ScreenSave(platform::Console& console);
  void save();
  void restore();

 private:
  platform::Console& console_;
  platform::SavedRegion cells_;
  int cursorX_ = 1;
  int cursorY_ = 1;
};

}  // namespace reader
