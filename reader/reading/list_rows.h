// What the list screens beside the message list share with it: a text cut or
// padded to its column, the colours of a row, and the buttons of the last row,
// laid out from the right edge seven columns apart.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reader/config/bilingual.h"
#include "reader/toolkit/list_input.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// `text` cut to `width` bytes or padded with blanks to them.
std::string fitted(std::string_view text, size_t width);

// A row in the colours of the message list: the highlight bar A on M (A on G
// for a deleted message), else G for a deleted message, C for one to the user,
// M for the others.
void useRowColours(ScreenContext& ctx, bool highlighted, bool deleted, bool toUser);

// A button of the last row and the key it stands for.
struct ListButton {
  const Bilingual* label;  // six columns
  uint8_t key;
};

// The buttons, the last one ending one column before the right edge, in O on N;
// the first column they take.
int drawListButtons(ScreenContext& ctx, std::span<const ListButton> buttons);
// The buttons that the last row has room for: the last `kept` always, and of
// the ones before them as many as leave the row's first kListLeadColumns
// (the area line of an 80-column screen) and the blank after them free,
// those nearest the kept ones first. At 80 columns only the kept ones fit.
inline constexpr int kListLeadColumns = 51;
std::span<const ListButton> fittingButtons(const ScreenContext& ctx, std::span<const ListButton> buttons,
                                           size_t kept);
// The key an input stands for: a letter in upper case, the key of a clicked
// button of the last row, "?" (help) for F1; nothing for another extended key
// or another click.
std::optional<uint8_t> listKeyOf(const ScreenContext& ctx, std::span<const ListButton> buttons, const ListInput& input);

}  // namespace reader
