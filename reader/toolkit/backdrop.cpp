#include "reader/toolkit/backdrop.h"

#include <algorithm>
#include <utility>

namespace reader {
namespace {

ScreenSize sizeOf(const ScreenContext& ctx) { return {ctx.console.screenWidth(), ctx.console.screenLength()}; }

// Draws the screen below anew, then what lies over it. The drawing works on a
// copy: the screen's own drawing clears the screen, which forgets the
// backdrop, and the record is put back as it was afterwards.
void redrawBackdrop(ScreenContext& ctx) {
  const Backdrop shown = ctx.backdrop;
  hideMouse(ctx);
  shown.screen();
  for (const Backdrop::Drawn& drawn : shown.over) drawn.draw();
  ctx.backdrop = shown;
}

}  // namespace

int dialogColumnOffset(const ScreenContext& ctx) { return extraColumns(ctx.console.screenWidth()) / 2; }

void registerBackdrop(ScreenContext& ctx, const void* owner, std::function<void()> redraw) {
  ctx.backdrop.screen = std::move(redraw);
  ctx.backdrop.owner = owner;
  ctx.backdrop.over.clear();
}

void registerBlankBackdrop(ScreenContext& ctx) {
  // Selecting the new size clears the screen, which is all there is to draw.
  registerBackdrop(ctx, &ctx.backdrop, [] {});
}

bool backdropRegisteredBy(const ScreenContext& ctx, const void* owner) {
  return ctx.backdrop.screen && ctx.backdrop.owner == owner;
}

void dropBackdrop(ScreenContext& ctx, const void* owner) {
  if (ctx.backdrop.owner != owner) return;
  ctx.backdrop.screen = nullptr;
  ctx.backdrop.owner = nullptr;
  ctx.backdrop.over.clear();
}

bool drawnOverBackdrop(const ScreenContext& ctx) { return ctx.backdrop.screen && !ctx.backdrop.over.empty(); }

uint64_t recordDrawnOver(ScreenContext& ctx, std::function<void()> draw) {
  const uint64_t id = ++ctx.backdrop.lastId;
  // Over a screen that cannot be drawn again there is nothing to keep it for.
  if (ctx.backdrop.screen) ctx.backdrop.over.push_back({id, std::move(draw)});
  return id;
}

FormOverScreen::FormOverScreen(ScreenContext& ctx, std::function<void()> draw)
    : ctx_(ctx), id_(recordDrawnOver(ctx, std::move(draw))) {}

// The form and whatever was drawn over it leave the record; what was drawn
// before it stays, as it stays on the screen.
FormOverScreen::~FormOverScreen() {
  std::vector<Backdrop::Drawn>& over = ctx_.backdrop.over;
  const auto form = std::find_if(over.begin(), over.end(), [&](const Backdrop::Drawn& d) { return d.id == id_; });
  over.erase(form, over.end());
}

ModalSizeWatch::ModalSizeWatch(ScreenContext& ctx) : ctx_(ctx), seen_(sizeOf(ctx)) {}

bool ModalSizeWatch::changed() {
  if (!ctx_.backdrop.screen) return false;
  const bool resized = ctx_.console.takeTerminalResize();
  if (!resized && sizeOf(ctx_) == seen_) return false;
  const uint8_t attribute = ctx_.console.attribute();
  const platform::CursorShape shape = ctx_.console.cursorShape();
  if (resized) {
    // Selecting the size clears the screen, not the record of what it shows.
    const Backdrop shown = ctx_.backdrop;
    selectWantedScreenSize(ctx_);
    ctx_.backdrop = shown;
  }
  // A modal over this one may have taken the resize and drawn everything anew
  // already; drawing it once more is harmless.
  const bool sizeChanged = sizeOf(ctx_) != seen_;
  if (sizeChanged) {
    seen_ = sizeOf(ctx_);
    redrawBackdrop(ctx_);
  }
  ctx_.console.setAttribute(attribute);
  ctx_.console.setCursorShape(shape);
  return sizeChanged;
}

}  // namespace reader
