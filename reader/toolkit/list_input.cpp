#include "reader/toolkit/list_input.h"

namespace reader {
namespace {

constexpr unsigned kBothButtons = 3;

}  // namespace

bool waitForKeyOrPress(ScreenContext& ctx, bool showingClock, ResizeCheck* watch) {
  for (;;) {
    if (watch && watch->changed()) return false;
    if (ctx.console.keyWaiting() || mouseButtonDown(ctx, kBothButtons)) return true;
    if (showingClock) showClock(ctx);
  }
}

ListInput takeListInput(ScreenContext& ctx) {
  ListInput input;
  if (ctx.console.keyWaiting()) {
    int key = ctx.console.readKey();
    if (key == 0) {
      input.kind = ListInput::Kind::extendedKey;
      key = ctx.console.readKey();
    }
    input.code = uint8_t(key);
    return input;
  }
  // The position comes with the answer that the buttons are up: asking the
  // driver again could already take the press of a following click.
  waitButtonsUp(ctx, false);
  input.kind = ListInput::Kind::click;
  input.column = ctx.mouse.cx / 8 + 1;
  input.row = ctx.mouse.dx / 8 + 1;
  return input;
}

}  // namespace reader
