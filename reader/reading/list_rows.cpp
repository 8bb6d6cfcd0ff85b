/*
 * Lays out and colours the rows of the list screens and turns their input into key codes. Drawing
 * and click handling both take the button positions from buttonColumn, so a caller must pass the
 * same span, as fittingButtons gives it, to drawListButtons and listKeyOf.
 */
#include "reader/reading/list_rows.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/keys.h"

namespace reader {
namespace {

constexpr int kButtonStep = 7;  // six columns and a blank

// Counted from the right edge: at 80 columns the first of four buttons starts at 80 - 28 + 1 = 53
// and the last at 74.
int buttonColumn(const ScreenContext& ctx, size_t count, size_t i) {
  return ctx.console.screenWidth() - kButtonStep * int(count - i) + 1;
}

}  // namespace

std::string fitted(std::string_view text, size_t width) {
  std::string cut(text.substr(0, width));
  cut.resize(width, ' ');
  return cut;
}

void useRowColours(ScreenContext& ctx, bool highlighted, bool deleted, bool toUser) {
  // The order decides: a deleted message to the user shows as deleted.
  if (highlighted)
    useColours(ctx, ColourEntry::A, deleted ? ColourEntry::G : ColourEntry::M);
  else if (deleted)
    useColours(ctx, ColourEntry::G, ColourEntry::A);
  else if (toUser)
    useColours(ctx, ColourEntry::C, ColourEntry::A);
  else
    useColours(ctx, ColourEntry::M, ColourEntry::A);
}

int drawListButtons(ScreenContext& ctx, std::span<const ListButton> buttons) {
  const int row = ctx.console.screenLength();
  useColours(ctx, ColourEntry::O, ColourEntry::N);
  for (size_t i = 0; i < buttons.size(); ++i)
    writeGlyphs(ctx, buttonColumn(ctx, buttons.size(), i), row, pick(ctx, *buttons[i].label));
  return buttons.empty() ? ctx.console.screenWidth() : buttonColumn(ctx, buttons.size(), 0);
}

std::span<const ListButton> fittingButtons(const ScreenContext& ctx, std::span<const ListButton> buttons,
                                           size_t kept) {
  // The first button starts after the lead and its blank.
  const int room = ctx.console.screenWidth() - (kListLeadColumns + 1);
  // At 80 columns 28 are left, room for 4 buttons; at 100 there are 48, room for 6.
  const size_t fit = size_t(std::max(room / kButtonStep, 0));
  return buttons.last(std::min(buttons.size(), std::max(kept, fit)));
}

std::optional<uint8_t> listKeyOf(const ScreenContext& ctx, std::span<const ListButton> buttons, const ListInput& input) {
  switch (input.kind) {
    case ListInput::Kind::key: return uint8_t(platform::upperAscii(input.code));
    case ListInput::Kind::extendedKey:
      if (input.code == platform::keys::scan::f1) return uint8_t('?');
      return std::nullopt;
    case ListInput::Kind::click: break;
  }
  // From the right, the first button starting at or before the click is the one hit, and the blank
  // after a button counts as part of it. The row is not looked at, so the caller must first know
  // that the click was on the last row.
  for (size_t i = buttons.size(); i-- > 0;)
    if (input.column >= buttonColumn(ctx, buttons.size(), i)) return buttons[i].key;
  return std::nullopt;
}

}  // namespace reader
