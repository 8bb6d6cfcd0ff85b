/*
 * Hands the terminal to an outside program for the length of its run and, when a command fails,
 * builds a page from its result and waits for a key. Error output is decoded from UTF-8 to CP437
 * one character at a time, split into lines and trimmed from the front to fit the screen. The
 * interactive shell shares the hand-over and the notice, but its result goes back to the caller
 * with no page shown.
 */
#include "reader/outside/outside_program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "reader/outside/outside_texts.h"

namespace reader {
namespace {

// One UTF-8 character from `text` at `i`: its code point, with `i` moved past
// it; a byte that starts no valid sequence counts as one unknown character.
char32_t nextCodePoint(std::string_view text, size_t& i) {
  // Read as unsigned, because a plain char above 0x7F may be negative and would spoil the shifts
  // and comparisons.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  // The leading one bits give the length: 110 starts two bytes, 1110 three, 11110 four. Anything
  // else above 0x7F, such as a stray continuation byte, gives 0.
  int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (length == 0 || i + size_t(length) > text.size()) {
    ++i;
    return U'\uFFFD';
  }
  // The mask keeps the value bits of the lead byte. For C3 A9 the lead leaves 3, and 3 << 6 | 0x29
  // gives 0xE9.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if ((byte(i + size_t(k)) & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so the byte that broke the sequence is decoded on its
      // own and a line end there is not lost.
      ++i;
      return U'\uFFFD';
    }
    code = code << 6 | (byte(i + size_t(k)) & 0x3F);
  }
  i += size_t(length);
  return code;
}

void announceSwap() {
  std::fputs("\nSwapping...\n", stdout);
  // Without the flush the notice could stay in the buffer and appear only after the program's own
  // output.
  std::fflush(stdout);
}

void showFailure(ScreenContext& ctx, std::string_view line, const platform::ChildResult& result) {
  const int rows = ctx.console.screenLength();
  clearScreen(ctx);
  std::vector<std::string> shown;
  shown.emplace_back(line);
  if (!result.started) {
    shown.push_back(platform::format(
        pick(ctx, texts::kCannotStartInterpreter)
            .data(),
        platform::commandInterpreter().c_str()));
  } else {
    // The command, the ending, a blank row and the prompt take four rows, and one is spare: 25
    // rows leave 20 for error output. At least one line is asked for, however small the screen.
    for (std::string& text : failureLines(result.errorOutput, size_t(std::max(rows - 5, 1))))
      shown.push_back(std::move(text));
    if (result.signal != 0)
      shown.push_back(platform::format(pick(ctx, texts::kEndedBySignal).data(),
                                       result.signal));
    else
      shown.push_back(platform::format(pick(ctx, texts::kExitCode).data(), result.exitCode));
  }
  shown.emplace_back();
  shown.emplace_back(pick(ctx, texts::kPressAnyKeyToContinue));
  int row = 1;
  for (const std::string& text : shown) {
    if (row > rows) break;
    writeGlyphs(ctx, 1, row++, text.substr(0, size_t(ctx.console.screenWidth())));
  }
  waitKeyOrClick(ctx);
}

}  // namespace

std::vector<std::string> failureLines(std::string_view errorOutput, size_t maxLines) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < errorOutput.size();) {
    char32_t code = nextCodePoint(errorOutput, i);
    if (code == U'\n') {
      lines.emplace_back();
    } else if (code != U'\r') {
      auto glyph = platform::unicodeToCp437(code);
      lines.back().push_back(char(glyph ? *glyph : '?'));
    }
  }
  // Output that ends in a newline leaves an empty last line, and no output leaves only the initial
  // one; either is dropped.
  if (lines.back().empty()) lines.pop_back();
  if (lines.size() > maxLines) lines.erase(lines.begin(), lines.end() - std::ptrdiff_t(maxLines));
  return lines;
}

bool blankCommand(std::string_view command) {
  return command.find_first_not_of(" \t") == std::string_view::npos;
}

std::string commandLineForFile(std::string_view command, std::string_view dosName) {
  return std::string(command) + " " + platform::shellWord(platform::hostPath(dosName));
}

bool runOutsideCommand(ScreenContext& ctx, std::string_view line) {
  platform::ChildResult result;
  {
    // The inner block ends the suspension before the result is looked at, so that a failure page
    // is drawn with the console back in use.
    platform::ConsoleSuspension away(ctx.console);
    announceSwap();
    result = platform::runCommandLine(line);
  }
  if (result.succeeded()) return true;
  showFailure(ctx, line, result);
  return false;
}

platform::ChildResult runOutsideShell(ScreenContext& ctx) {
  // The suspension lasts until the function returns, after the shell has ended.
  platform::ConsoleSuspension away(ctx.console);
  announceSwap();
  return platform::runInteractiveShell();
}

}  // namespace reader
