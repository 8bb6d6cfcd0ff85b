/*
 * Draws and reads the plain console on behalf of the setup menus. A menu clears the screen, writes
 * its lines and takes single keys or whole typed lines; texts are picked through `ctx.screen`,
 * which refers to the same working copy the menus edit. The framed notice goes through the toolkit
 * instead, and puts the start-up colours back when it closes so that the next plain line is not
 * drawn in the box's colours.
 */
#include "reader/setup/setup_console.h"

#include "platform/ascii_case.h"
#include "platform/numbers.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

// Enough for any 16-bit number with its sign.
constexpr int kNumberLength = 6;

}  // namespace

std::string_view in(const SetupContext& ctx, const Text& text) { return pick(ctx.screen, text); }

std::string labelled(const SetupContext& ctx, const Text& label, std::string_view value) {
  return std::string(in(ctx, label)) + std::string(value);
}

std::string_view yesNo(const SetupContext& ctx, bool yes) { return in(ctx, yes ? kYesWord : kNoWord); }

void useStartupColours(SetupContext& ctx) { ctx.console.setAttribute(kStartupAttribute); }

void clearMenuScreen(SetupContext& ctx) {
  useStartupColours(ctx);
  ctx.console.clearScreen();
  ctx.console.gotoXY(1, 1);
}

void writeLine(SetupContext& ctx, std::string_view text) {
  ctx.console.write(text);
  ctx.console.write("\r\n");
}

void writeBell(SetupContext& ctx) { ctx.console.write("\a"); }

int readMenuKey(SetupContext& ctx, bool echo) {
  const int key = echo ? ctx.console.readKeyEcho() : ctx.console.readKey();
  if (key == 0) {
    ctx.console.readKey();  // the scan code
    return 0;
  }
  return platform::upperAscii(key);
}

std::string promptLine(SetupContext& ctx, const Text& prompt, int maxLength) {
  ctx.console.write("\r\n");
  ctx.console.write(in(ctx, prompt));
  ctx.console.write("?\r\n");
  return ctx.console.readLine(maxLength);
}

// Six typed characters can still exceed 16 bits, as 999999 does, so a caller with a 16-bit field
// has to narrow the result itself.
int64_t promptNumber(SetupContext& ctx, const Text& prompt) {
  return platform::leadingNumber(promptLine(ctx, prompt, kNumberLength));
}

void notice(SetupContext& ctx, std::string_view text, int length, bool withBeep) {
  messageBoxCentre(ctx.screen, text, length);
  if (withBeep) beep(ctx.screen);
  waitKeyOrClick(ctx.screen);
  useStartupColours(ctx);
}

std::string leftAligned(std::string_view text, size_t width) {
  std::string padded(text);
  // Without the comparison the unsigned subtraction would wrap for a text longer than `width`.
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace reader
