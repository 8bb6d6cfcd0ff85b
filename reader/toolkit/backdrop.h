// How a modal follows a resize of the terminal while it waits.
//
// A modal is a box, an input line, a question or a form drawn over the screen
// shown, waiting for the user. When the terminal changes size meanwhile, the
// screen below is drawn in full at the new size, then what was drawn over it
// (the boxes, an open form), and the modal draws itself over them at its new
// place, keeping what was typed.
//
// For that the screen shown registers how to draw itself again (a SizeWatch
// with a redraw does it on every pass of the screen's waiting loop); the boxes
// record themselves as they are drawn (messageBox); a form with a waiting loop
// of its own stays recorded while it is open (FormOverScreen). clearScreen()
// forgets all of it, since whatever is drawn next is another screen. Without a
// registered screen a modal leaves the resize alone: the next screen that
// follows the terminal takes it.
//
// Boxes and forms keep their rows and are centred on a screen wider than 80
// columns (dialogColumnOffset); an input line in one moves with them.
#pragma once

#include <functional>

#include "reader/toolkit/screen_size.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// The columns that boxes and forms move right on a screen wider than 80, so
// that they stay in its middle.
int dialogColumnOffset(const ScreenContext& ctx);

// `redraw` draws the screen shown again, in full at the screen's current
// size, until the screen is cleared or `owner` drops it.
void registerBackdrop(ScreenContext& ctx, const void* owner, std::function<void()> redraw);
// The screen was just cleared and stays blank under the modals opened on it:
// they follow a resize all the same, over a blank screen of the new size.
void registerBlankBackdrop(ScreenContext& ctx);
bool backdropRegisteredBy(const ScreenContext& ctx, const void* owner);
// Forgets the registration when it is still `owner`'s.
void dropBackdrop(ScreenContext& ctx, const void* owner);
// True when a screen is registered and a box or a form is drawn over it.
bool drawnOverBackdrop(const ScreenContext& ctx);

// Records something just drawn over the screen (a box): drawn again by `draw`,
// after the screen, when a modal follows a resize. Returns its id.
uint64_t recordDrawnOver(ScreenContext& ctx, std::function<void()> draw);

// A form drawn over the screen, recorded while it is open: a resize while it
// or a modal over it waits draws it again by `draw`, with what it holds then.
class FormOverScreen {
 public:
  FormOverScreen(ScreenContext& ctx, std::function<void()> draw);
  ~FormOverScreen();
  FormOverScreen(const FormOverScreen&) = delete;
  FormOverScreen& operator=(const FormOverScreen&) = delete;

 private:
  ScreenContext& ctx_;
  uint64_t id_;
};

// The watch a modal asks on every pass of its wait. changed() takes a resize
// of the terminal only when a screen is registered below; then the new size is
// selected, the screen below and what lies over it are drawn anew, and it is
// true: the modal draws itself over them. The colours and the cursor shape are
// as they were before.
class ModalSizeWatch : public ResizeCheck {
 public:
  explicit ModalSizeWatch(ScreenContext& ctx);
  bool changed() override;

 private:
  ScreenContext& ctx_;
  ScreenSize seen_;
};

}  // namespace reader
