#include "reader/outside/outside_program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/charsets.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "reader/outside/outside_texts.h"

namespace reader {
namespace {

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
  // A control byte the program wrote (an escape of a colour sequence) is
  // shown as a stand-in; only its line ends count.
  std::string bytes(errorOutput);
  for (char& c : bytes)
    if ((uint8_t(c) < 0x20 && c != '\n' && c != '\r') || c == 0x7F) c = platform::kStandIn;
  const std::string shown = platform::toCp437(bytes, platform::Charset::utf8, platform::TextUse::word).text;
  std::vector<std::string> lines(1);
  for (char c : shown) {
    if (c == '\n')
      lines.emplace_back();
    else if (c != '\r')
      lines.back().push_back(c);
  }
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
