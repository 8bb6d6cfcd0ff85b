/*
 * Works out the size the screen should have from the configuration and the terminal, and applies
 * it when the console has another. SizeWatch does this whenever the console has recorded a resize,
 * then compares the console's size with the one it last saw. It therefore also notices a change
 * that was made through another watch.
 */
#include "reader/toolkit/screen_size.h"

#include <algorithm>
#include <utility>

#include "reader/toolkit/backdrop.h"

namespace reader {
namespace {

constexpr int kMaxScreenSide = 255;

// One side: the configured value, or the terminal's where it is 0.
int wantedSide(int configured, int terminal, int minimum) {
  // Only a side that follows the terminal is held to the minimum: a terminal 60 columns wide gives
  // 80 here, while a configured 60 stays 60.
  if (configured == kFollowTerminalSize) return std::clamp(terminal, minimum, kMaxScreenSide);
  return std::clamp(configured, 1, kMaxScreenSide);
}

ScreenSize currentSize(const ScreenContext& ctx) {
  return {ctx.console.screenWidth(), ctx.console.screenLength()};
}

}  // namespace

ScreenSize wantedScreenSize(const ScreenContext& ctx) {
  const platform::TerminalSize terminal =
      ctx.console.terminalSize().value_or(platform::TerminalSize{kMinScreenWidth, kMinScreenLength});
  return {wantedSide(ctx.config.screenWidth, terminal.width, kMinScreenWidth),
          wantedSide(ctx.config.screenLength, terminal.rows, kMinScreenLength)};
}

bool selectWantedScreenSize(ScreenContext& ctx) {
  const ScreenSize wanted = wantedScreenSize(ctx);
  if (wanted == currentSize(ctx)) return false;
  ctx.console.setScreenSize(wanted.width, wanted.rows);
  clearScreen(ctx);
  setMouseRange(ctx, 1, 1, 8 * wanted.width - 1, 8 * wanted.rows - 1);
  return true;
}

SizeWatch::SizeWatch(ScreenContext& ctx, std::function<void()> redraw) : ctx_(ctx), redraw_(std::move(redraw)) {
  // A resize that is already recorded is applied before seen_ is taken, so the first changed()
  // does not report it as new.
  if (ctx_.console.takeTerminalResize()) selectWantedScreenSize(ctx_);
  seen_ = currentSize(ctx_);
}

SizeWatch::~SizeWatch() {
  if (redraw_) dropBackdrop(ctx_, this);
}

bool SizeWatch::changed() {
  if (ctx_.console.takeTerminalResize()) selectWantedScreenSize(ctx_);
  // Asked on every pass, so the screen is registered again soon after each
  // time it is cleared and drawn anew.
  if (redraw_ && !backdropRegisteredBy(ctx_, this)) registerBackdrop(ctx_, this, redraw_);
  const ScreenSize now = currentSize(ctx_);
  if (now == seen_) return false;
  seen_ = now;
  return true;
}

}  // namespace reader
