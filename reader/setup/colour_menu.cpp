#include <string>

#include "reader/setup/colour_menu_texts.h"
#include "reader/setup/setup_menus.h"

namespace reader {
namespace {

using namespace colour_menu_texts;

constexpr size_t kNameWidth = 17;
// Lines of the menu: A to M on the left, N to T beside the first seven.
constexpr int kLines = 13;
constexpr int kRightColumnLetters = 7;

// The colours an entry is seen in on the reader's screens: a text colour on
// the background it is drawn on, a background under the text drawn on it.
struct Sample {
  ColourEntry text, background;
};

Sample sampleOf(ColourEntry entry) {
  using E = ColourEntry;
  switch (entry) {
    case E::A:
      return {E::D, E::A};
    case E::I:
    case E::J:
      return {E::I, E::J};
    case E::K:
    case E::L:
      return {E::K, E::L};
    case E::M:
      return {E::A, E::M};
    case E::N:
    case E::O:
      return {E::O, E::N};
    case E::P:
    case E::Q:
      return {E::Q, E::P};
    default:
      return {entry, E::A};
  }
}

// One entry: its label in the start-up colours, its colour name in the
// colours the entry takes part in, so each choice shows as it will look.
void writeEntry(SetupContext& ctx, char letter) {
  const ColourEntry entry = *colourEntryForLetter(letter);
  useStartupColours(ctx);
  ctx.console.write(in(ctx, kEntryLabels[letter - 'A']));
  const Sample sample = sampleOf(entry);
  ctx.console.setColours(ctx.config.colour(sample.text) & 0x0F, ctx.config.colour(sample.background) & 0x07);
  ctx.console.write(leftAligned(in(ctx, kColourNames[ctx.config.colour(entry) & 0x0F]), kNameWidth));
  useStartupColours(ctx);
}

void drawMenu(SetupContext& ctx) {
  useStartupColours(ctx);
  ctx.console.gotoXY(1, 1);
  writeLine(ctx, in(ctx, kTitle));
  for (int i = 0; i < kLines; ++i) {
    writeEntry(ctx, char('A' + i));
    if (i < kRightColumnLetters) {
      ctx.console.write("  ");
      writeEntry(ctx, char('N' + i));
    } else if (i == kLines - 1) {
      ctx.console.write(in(ctx, kReturn));
    }
    ctx.console.write("\r\n");
  }
}

}  // namespace

void runColourMenu(SetupContext& ctx) {
  clearMenuScreen(ctx);
  for (;;) {
    drawMenu(ctx);
    const int key = readMenuKey(ctx, false);
    if (key == 'X') return;
    const std::optional<ColourEntry> entry = colourEntryForLetter(char(key));
    if (!entry || key == 0) {
      beep(ctx.screen);
      continue;
    }
    const int range = isBackgroundEntry(*entry) ? 8 : 16;
    const int next = ctx.config.colour(*entry) + 1;
    ctx.config.setColour(*entry, uint8_t(next < range ? next : 0));
  }
}

}  // namespace reader
