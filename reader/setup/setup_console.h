// What every setup menu works on, and the plain-console helpers they share.
//
// The menus are plain console output in the colours the console had before
// the reader set its own, not in the configured ones; they speak the language
// of the working copy, so that a change of language shows at the next redraw.
// Dialogs and input lines go through the toolkit over the working copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "reader/config/reader_config.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// A text of the setup in its two languages.
using Text = Bilingual;

// The working copy: the record and the table of kMaxPersonalQuotes slots, free
// slots with an empty name. Nothing reaches the running reader but through
// the file.
struct SetupContext {
  SetupContext(platform::Console& console, ReaderConfig& config, std::vector<PersonalQuote>& quotes)
      : console(console), config(config), quotes(quotes), screen{console, config} {}

  platform::Console& console;
  ReaderConfig& config;
  std::vector<PersonalQuote>& quotes;
  ScreenContext screen;
};

// The console's colours before the reader sets any: light grey on black.
inline constexpr uint8_t kStartupAttribute = 0x07;

std::string_view in(const SetupContext& ctx, const Text& text);

void useStartupColours(SetupContext& ctx);
// Start-up colours, screen cleared, cursor at (1, 1).
void clearMenuScreen(SetupContext& ctx);
// `text` and a line end.
void writeLine(SetupContext& ctx, std::string_view text);
// The bell character, which sounds whatever the beep mode.
void writeBell(SetupContext& ctx);

// One key, turned to upper case. An extended key is taken whole and comes back
// as 0, a key without meaning in every menu, so that its scan code is never
// read as a second key.
int readMenuKey(SetupContext& ctx, bool echo);

// A prompt of the plain console: a line end, the text, "?" and a line end,
// then a line read with echo, cut at `maxLength` characters.
std::string promptLine(SetupContext& ctx, const Text& prompt, int maxLength);
// The same for a number: its leading number, 0 for none.
int64_t promptNumber(SetupContext& ctx, const Text& prompt);

// A typed number kept in the low 16 bits, as a DOS integer field keeps it.
inline int16_t asInt16(int64_t n) { return int16_t(uint16_t(uint64_t(n))); }

// A notice in a framed box that waits for a key or a click; the start-up
// colours come back after it.
void notice(SetupContext& ctx, std::string_view text, int length, bool withBeep);

// An option line: its label in the working copy's language, then `value`.
std::string labelled(const SetupContext& ctx, const Text& label, std::string_view value);

// The yes/no words of the option lines.
inline constexpr Text kYesWord{"Yes", "S\x8D"};
inline constexpr Text kNoWord{"No", "No"};
std::string_view yesNo(const SetupContext& ctx, bool yes);

// `text` padded with blanks to `width` columns and never cut, as "%-*s" does.
std::string leftAligned(std::string_view text, size_t width);

}  // namespace reader
