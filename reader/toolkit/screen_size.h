// The size of the reader's screen, and how a screen follows the terminal.
//
// The screen is screenWidth x screenLength of the configuration; where a field
// is 0 it is the terminal's columns or rows instead, never below 80 x 25 (the
// layouts need that much; a smaller terminal shows the terminal backend's
// notice until it grows). A resize of the terminal arrives as input; the
// console only records it, so the size never changes under a screen while it
// draws.
//
// How a screen follows the terminal: it keeps a SizeWatch and asks changed()
// on every pass of its waiting loop (the toolkit's waits for the lists do it
// for them). When that is true the screen is already cleared at its new size:
// the screen lays itself out again, keeping what the user was looking at, and
// draws itself in full. A screen whose watch has a redraw also lets the
// modals shown over it follow a resize at once (backdrop.h). A screen shown
// over another one (a help page) follows the terminal by itself; the one
// below sees on its next pass that the size is no longer the one it drew for,
// and draws itself anew.
#pragma once

#include <functional>

#include "reader/toolkit/screen_toolkit.h"

namespace reader {

inline constexpr int kMinScreenWidth = 80;
inline constexpr int kMinScreenLength = 25;

// The columns a screen of `width` has beyond the 80 its layouts are drawn
// for: what a wider screen gives its widest fields.
inline int extraColumns(int width) { return width > kMinScreenWidth ? width - kMinScreenWidth : 0; }

struct ScreenSize {
  int width = 0;
  int rows = 0;

  friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

// The size the screen is to have now: the configured one (kept within 1 to
// 255, so that a damaged configuration cannot ask for an impossible screen),
// the terminal's where a field is 0 (80 x 25 when the backend has no size).
ScreenSize wantedScreenSize(const ScreenContext& ctx);

// Selects the wanted size when the screen has another: the screen is cleared
// in the text colours and the mouse ranged over it. True when the size changed.
bool selectWantedScreenSize(ScreenContext& ctx);

// What a wait asks on every pass: whether the screen changed size, in which
// case the wait ends so that its screen is drawn anew.
class ResizeCheck {
 public:
  virtual bool changed() = 0;

 protected:
  ~ResizeCheck() = default;
};

class SizeWatch : public ResizeCheck {
 public:
  // Takes a resize that came while no screen followed the terminal, so that
  // the screen starts at the terminal's size. With `redraw` (the screen's
  // drawing in full, laid out at the current size around what the user was
  // looking at), every changed() also registers the screen as the backdrop of
  // the modals shown over it until it is cleared; the registration ends with
  // the watch.
  explicit SizeWatch(ScreenContext& ctx, std::function<void()> redraw = {});
  ~SizeWatch();
  SizeWatch(const SizeWatch&) = delete;
  SizeWatch& operator=(const SizeWatch&) = delete;

  // Takes a resize of the terminal, then tells whether the screen's size is no
  // longer the one this watch last saw: true once per change, with the screen
  // cleared at its new size.
  bool changed() override;

 private:
  ScreenContext& ctx_;
  std::function<void()> redraw_;
  ScreenSize seen_;
};

}  // namespace reader
