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

// One entry: its label and its colour's name, in the start-up colours like
// the rest of the menu.
void writeEntry(SetupContext& ctx, char letter) {
  const ColourEntry entry = *colourEntryForLetter(letter);
  ctx.console.write(in(ctx, kEntryLabels[letter - 'A']));
  ctx.console.write(leftAligned(in(ctx, kColourNames[ctx.config.colour(entry) & 0x0F]), kNameWidth));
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
