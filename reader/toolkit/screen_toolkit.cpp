/*
 * Draws cells, clock and cursor through the console and reaches the mouse driver through the one
 * register block in ScreenContext. The mouse calls load their arguments into that block and read
 * the answers from it, so a value needed later must be copied out before the next call.
 * setUpScreen fixes the size first, because clearing, ranging and parking all depend on it.
 */
#include "reader/toolkit/screen_toolkit.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

constexpr int kClockColumn = 70;

// Mouse driver functions.
constexpr uint16_t kMouseReset = 0;
constexpr uint16_t kMouseShow = 1;
constexpr uint16_t kMouseHide = 2;
constexpr uint16_t kMouseStatus = 3;
constexpr uint16_t kMouseMove = 4;
constexpr uint16_t kMouseRangeX = 7;
constexpr uint16_t kMouseRangeY = 8;

constexpr unsigned kBothButtons = 3;

// Only AX is loaded here; the other registers go in as the previous call left them, so a caller
// must first set those its function reads.
void callMouse(ScreenContext& ctx, uint16_t function) {
  ctx.mouse.ax = function;
  ctx.console.mouse(ctx.mouse);
}

// Function 3 with BX cleared first, so that no driver means no button down.
unsigned buttonsDown(ScreenContext& ctx) {
  ctx.mouse.bx = 0;
  callMouse(ctx, kMouseStatus);
  return ctx.mouse.bx;
}

}  // namespace

void useColours(ScreenContext& ctx, ColourEntry text, ColourEntry background) {
  ctx.console.setColours(ctx.config.colour(text), ctx.config.colour(background));
}

void setUpScreen(ScreenContext& ctx) {
  // Any resize until now is in the size taken here.
  ctx.console.takeTerminalResize();
  const ScreenSize size = wantedScreenSize(ctx);
  const int width = size.width;
  const int rows = size.rows;
  ctx.console.setScreenSize(width, rows);
  clearScreen(ctx);
  // A reset puts the driver's range and pointer position back to defaults, so it has to come
  // before the range and the parking.
  resetMouse(ctx);
  setMouseRange(ctx, 1, 1, 8 * width - 1, 8 * rows - 1);
  parkMouse(ctx);
}

void clearScreen(ScreenContext& ctx) {
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  ctx.console.clearScreen();
  ctx.console.gotoXY(1, 1);
  ctx.backdrop.screen = nullptr;
  ctx.backdrop.owner = nullptr;
  ctx.backdrop.over.clear();
}

void resetMouse(ScreenContext& ctx) { callMouse(ctx, kMouseReset); }
void showMouse(ScreenContext& ctx) { callMouse(ctx, kMouseShow); }
void hideMouse(ScreenContext& ctx) { callMouse(ctx, kMouseHide); }

bool mouseButtonDown(ScreenContext& ctx, unsigned mask) { return (buttonsDown(ctx) & mask) != 0; }

int mouseX(ScreenContext& ctx) {
  callMouse(ctx, kMouseStatus);
  return ctx.mouse.cx;
}

int mouseY(ScreenContext& ctx) {
  callMouse(ctx, kMouseStatus);
  return ctx.mouse.dx;
}

void setMousePosition(ScreenContext& ctx, int x, int y) {
  ctx.mouse.cx = uint16_t(x);
  ctx.mouse.dx = uint16_t(y);
  callMouse(ctx, kMouseMove);
}

// The driver takes one axis per call, the minimum in CX and the maximum in DX, so the same two
// registers are loaded twice.
void setMouseRange(ScreenContext& ctx, int xMin, int yMin, int xMax, int yMax) {
  ctx.mouse.cx = uint16_t(xMin);
  ctx.mouse.dx = uint16_t(xMax);
  callMouse(ctx, kMouseRangeX);
  ctx.mouse.cx = uint16_t(yMin);
  ctx.mouse.dx = uint16_t(yMax);
  callMouse(ctx, kMouseRangeY);
}

void parkMouse(ScreenContext& ctx) {
  const int width = ctx.console.screenWidth();
  const int rows = ctx.console.screenLength();
  // The first pixel of the last column: 80 columns give 8 * 80 - 7 = 633, and 633 / 8 + 1 is
  // column 80 again. The bottom row works the same way, 25 rows giving 193.
  const int right = 8 * width - 7;
  const int bottom = 8 * rows - 7;
  switch (ctx.config.mouseParkPosition) {
    case 0: setMousePosition(ctx, 4 * width, 4 * rows); break;
    case 1: setMousePosition(ctx, 1, 1); break;
    case 2: setMousePosition(ctx, right, 1); break;
    case 3: setMousePosition(ctx, 1, bottom); break;
    case 4: setMousePosition(ctx, right, bottom); break;
    default: break;
  }
}

void waitButtonsUp(ScreenContext& ctx, bool showingClock) {
  while (buttonsDown(ctx) & kBothButtons)
    if (showingClock) showClock(ctx);
}

// Each shape is set from the normal one, as the video BIOS wants it.
void cursorNormal(ScreenContext& ctx) { ctx.console.setCursorShape(platform::CursorShape::normal); }

void cursorBlock(ScreenContext& ctx) {
  cursorNormal(ctx);
  ctx.console.setCursorShape(platform::CursorShape::block);
}

void cursorHidden(ScreenContext& ctx) {
  cursorNormal(ctx);
  ctx.console.setCursorShape(platform::CursorShape::hidden);
}

void beep(ScreenContext& ctx) {
  if (ctx.config.beepMode == 0) return;
  ctx.console.bell(500, ctx.console.keyWaiting() ? 50 : 300);
}

// A screen 80 columns wide gives 70; one of 100 has 20 extra columns and gives 90.
int clockColumn(int width) { return kClockColumn + extraColumns(width); }

void showClock(ScreenContext& ctx) {
  // Only the attribute needs saving: writeGlyphs puts cells directly and does not move the cursor.
  const uint8_t attribute = ctx.console.attribute();
  const platform::TimeOfDay now = ctx.console.timeOfDay();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hours, now.minutes, now.seconds);
  useColours(ctx, ColourEntry::I, ColourEntry::J);
  // Column 70 of 80: a wider screen keeps it as far from its right edge.
  writeGlyphs(ctx, clockColumn(ctx.console.screenWidth()), 1, text);
  ctx.console.setAttribute(attribute);
}

int waitKeyOrClick(ScreenContext& ctx, const std::function<void()>& eachPass) {
  ModalSizeWatch sizeWatch(ctx);
  for (;;) {
    sizeWatch.changed();  // the box waited in is part of what it draws anew
    if (eachPass) eachPass();
    // A waiting key is returned before the buttons are looked at.
    if (ctx.console.keyWaiting()) {
      int key = ctx.console.readKey();
      // An extended key arrives as 0 followed by its scan code. The second read takes the code
      // away, or the next wait would return it as an ordinary key.
      if (key == 0) ctx.console.readKey();
      return key;
    }
    // The local copy keeps the buttons as first seen, since waiting for the release overwrites BX.
    // With both buttons down the left one decides, and the result is -1.
    if (unsigned buttons = buttonsDown(ctx) & kBothButtons) {
      waitButtonsUp(ctx, false);
      return (buttons & platform::mouse_buttons::left) ? -1 : -2;
    }
  }
}

void writeGlyphs(ScreenContext& ctx, int column, int row, std::string_view bytes) {
  const uint8_t attribute = ctx.console.attribute();
  // The unsigned type keeps bytes from 0x80 up at 128 to 255 instead of turning them negative
  // where char is signed.
  for (unsigned char byte : bytes)
    ctx.console.putCell(column++, row, platform::Cell{platform::cp437ToUnicode(byte), attribute});
}

void writeBlanks(ScreenContext& ctx, int column, int row, int count) {
  const platform::Cell blank{U' ', ctx.console.attribute()};
  for (int i = 0; i < count; ++i) ctx.console.putCell(column + i, row, blank);
}

ScreenSave::ScreenSave(platform::Console& console) : console_(console) {
  try {
    // The room is reserved for the size the screen has now, so a shortage of memory shows here,
    // before save() is called.
    cells_.cells.reserve(size_t(console.screenWidth()) * size_t(console.screenLength()));
  } catch (const std::bad_alloc&) {
    throw platform::ProgramExit(255, "Fatal error: Not enought memory\n");
  }
}

void ScreenSave::save() {
  console_.saveRegion(1, 1, console_.screenWidth(), console_.screenLength(), cells_);
  cursorX_ = console_.whereX();
  cursorY_ = console_.whereY();
}

// Needs an earlier save(), which fills both the cells and the cursor position put back here.
void ScreenSave::restore() {
  console_.restoreRegion(1, 1, cells_);
  console_.gotoXY(cursorX_, cursorY_);
}

}  // namespace reader
