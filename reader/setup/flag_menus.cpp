#include <cstdint>
#include <span>
#include <string>

#include "reader/setup/flag_menus_texts.h"
#include "reader/setup/setup_menus.h"

namespace reader {
namespace {

using namespace flag_menus_texts;

struct FlagOption {
  char key;
  Text line;  // up to the word that says whether the bit is set
  uint16_t bit;
};

// A menu of one line per bit, each key toggling its bit, until the return key.
struct FlagMenu {
  Text title;
  std::span<const FlagOption> options;
  Text returnLine;
  char returnKey;
  Text footer;  // may be empty
  Text setWord, clearWord;
  bool bellOnOtherKeys;
};

constexpr FlagOption kNetmailOptions[] = {
    {'P', kPrivate, 0x0001},        {'C', kCrash, 0x0002},     {'K', kKillSent, 0x0080},     {'H', kHold, 0x0200},
    {'R', kReceiptRequest, 0x1000}, {'I', kIsReceipt, 0x2000}, {'T', kAuditRequest, 0x4000},
};

constexpr FlagOption kExportOptions[] = {
    {'S', kSeparation, 0x01},
    {'K', kExportKludges, 0x02},
    {'T', kStatus, 0x04},
};

// Shows the menu and returns the bits as changed.
uint16_t runFlagMenu(SetupContext& ctx, const FlagMenu& menu, uint16_t bits) {
  for (;;) {
    clearMenuScreen(ctx);
    ctx.console.write(in(ctx, menu.title));
    for (const FlagOption& option : menu.options)
      writeLine(ctx, labelled(ctx, option.line, in(ctx, bits & option.bit ? menu.setWord : menu.clearWord)));
    writeLine(ctx, in(ctx, menu.returnLine));
    ctx.console.write(in(ctx, menu.footer));

    const int key = readMenuKey(ctx, false);
    if (key == menu.returnKey) return bits;
    bool known = false;
    for (const FlagOption& option : menu.options) {
      if (option.key != key) continue;
      bits ^= option.bit;
      known = true;
    }
    if (!known && menu.bellOnOtherKeys) writeBell(ctx);
  }
}

}  // namespace

void runNetmailFlagsMenu(SetupContext& ctx) {
  const FlagMenu menu{kNetmailTitle, kNetmailOptions, kNetmailReturn, 'M', kNetmailFooter, kOn, kOff, true};
  ctx.config.defaultNetmailFlags = runFlagMenu(ctx, menu, ctx.config.defaultNetmailFlags);
}

void runExportMenu(SetupContext& ctx) {
  const FlagMenu menu{kExportTitle, kExportOptions, kExportReturn, 'X', {}, kYesWord, kNoWord, false};
  ctx.config.exportOptions = uint8_t(runFlagMenu(ctx, menu, ctx.config.exportOptions));
}

}  // namespace reader
