/*
 * Runs the setup's main menu from one table, whose rows pair a key with a function that builds the
 * line shown and another that acts on the key. The loop redraws the whole menu from the
 * configuration before each key, so a changed value, or a changed language, shows on the next pass
 * without further bookkeeping. An action edits the configuration in memory or runs a submenu that
 * returns to the loop; the row without an action ends the menu.
 */
#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/ascii_case.h"
#include "platform/format.h"
#include "reader/setup/main_menu_texts.h"
#include "reader/setup/setup_menus.h"

namespace reader {
namespace {

using namespace main_menu_texts;

// Longest texts of the record's command and path fields.
constexpr int kEditorCommandLength = 59;
constexpr int kViewerCommandLength = 63;
constexpr int kUserListLength = 71;

constexpr int kMinWidth = 3;
constexpr int kMinLength = 9;

// Any non-zero value counts as on, so 7 becomes 0, and the next press gives 1.
uint8_t toggled(uint8_t value) { return value ? 0 : 1; }

// The value of a field that cycles through `count` values: 0 after the last,
// and after any value the menu cannot produce.
uint8_t nextOf(uint8_t value, uint8_t count) { return value + 1 < count ? uint8_t(value + 1) : 0; }

// Keeps the low eight bits without a range check: -1 stays -1, the value shown as no user, while
// 300 becomes 44.
int8_t asInt8(int64_t n) { return int8_t(uint8_t(uint64_t(n))); }

// Only -1 stands for no choice; 0 is an ordinary number and is shown as such.
std::string numberOr(int value, const SetupContext& ctx, const Text& none) {
  return value == -1 ? std::string(in(ctx, none)) : std::to_string(value);
}

// The B key stores only 0 or -1. Another value is shown as "sometimes" until B is pressed, which
// turns it into 0, and the menu cannot bring it back.
std::string beepWord(const SetupContext& ctx) {
  switch (ctx.config.beepMode) {
    case -1:
      return std::string(in(ctx, kBeepAlways));
    case 0:
      return std::string(in(ctx, kBeepNever));
    default:
      return std::string(in(ctx, kBeepSometimes));
  }
}

std::string changeModeWord(const SetupContext& ctx) {
  const uint8_t mode = ctx.config.areaChangeMode;
  // Any value but 1 and 2 asks, as the main loop treats it.
  return std::string(in(ctx, kChangeModes[mode == 1 || mode == 2 ? mode : 0]));
}

// The place is checked against the table before it is used as an index. The M key steps through 0
// to 4 and takes a larger value, such as 200, back to 0.
std::string parkWord(const SetupContext& ctx) {
  const uint8_t place = ctx.config.mouseParkPosition;
  if (place < std::size(kParkPlaces)) return std::string(in(ctx, kParkPlaces[place]));
  return std::to_string(place);  // a value that leaves the pointer where it is
}

// Values above 2 share the third text, which keeps the index within the table; the U key takes
// them to 0.
std::string viewerUseWord(const SetupContext& ctx) {
  return std::string(in(ctx, kViewerUses[std::min<uint8_t>(ctx.config.viewerUse, 2)]));
}

// The width is asked first because the answer for following the terminal makes a length needless.
// A number out of range leaves its field as it was, and each field is judged alone: 80 and then 5
// stores the width but keeps the old length, since 5 is below 9. The upper limit keeps the
// narrowing to 16 bits from changing the number.
void askScreenSize(SetupContext& ctx) {
  ReaderConfig& c = ctx.config;
  const int64_t width = promptNumber(ctx, kWidthPrompt);
  if (width == kFollowTerminalSize) return c.setFollowTerminal();
  if (width >= kMinWidth && width <= std::numeric_limits<int16_t>::max()) c.screenWidth = int16_t(width);
  const int64_t length = promptNumber(ctx, kLengthPrompt);
  if (length >= kMinLength && length <= std::numeric_limits<int16_t>::max()) c.screenLength = int16_t(length);
}

// Plain function pointers suffice because the lambdas in the table capture nothing; whatever they
// need comes through the context. Keys must be unique, since the loop keeps the last row that
// matches.
struct MainOption {
  char key;
  std::string (*shown)(const SetupContext&);
  void (*act)(SetupContext&);  // none for "X", which leaves the menu
};

// The option lines in the order shown, with what each key does. The editor and
// viewer commands are kept as typed: they are run by a shell that tells cases apart.
constexpr MainOption kOptions[] = {
    {'A',
     [](const SetupContext& ctx) { return labelled(ctx, kInitialArea, numberOr(ctx.config.initialArea, ctx, kAsk)); },
     [](SetupContext& ctx) { ctx.config.initialArea = asInt16(promptNumber(ctx, kAreaPrompt)); }},
    {'Y', [](const SetupContext& ctx) { return labelled(ctx, kChangeArea, changeModeWord(ctx)); },
     [](SetupContext& ctx) { ctx.config.areaChangeMode = nextOf(ctx.config.areaChangeMode, 3); }},
    {'I',
     [](const SetupContext& ctx) {
       return labelled(ctx, kInitialUser, numberOr(ctx.config.initialUser, ctx, kNoUser));
     },
     [](SetupContext& ctx) { ctx.config.initialUser = asInt8(promptNumber(ctx, kUserPrompt)); }},
    {'B', [](const SetupContext& ctx) { return labelled(ctx, kBeep, beepWord(ctx)); },
     [](SetupContext& ctx) { ctx.config.beepMode = ctx.config.beepMode == 0 ? -1 : 0; }},
    {'C',
     [](const SetupContext& ctx) {
       // An empty command is shown as the internal editor, so the line never ends in a blank.
       const auto& editor = ctx.config.editorCommand[kMessageEditorSlot];
       return labelled(ctx, kEditor, editor.empty() ? std::string(in(ctx, kInternalEditor)) : editor.str());
     },
     [](SetupContext& ctx) {
       ctx.config.editorCommand[kMessageEditorSlot].assign(promptLine(ctx, kEditorPrompt, kEditorCommandLength));
     }},
    {'T',
     [](const SetupContext& ctx) {
       return labelled(ctx, kTearline, in(ctx, ctx.config.tearlineStyle ? kTearlineBase : kTearlineReader));
     },
     [](SetupContext& ctx) { ctx.config.tearlineStyle = toggled(ctx.config.tearlineStyle); }},
    {'K', [](const SetupContext& ctx) { return labelled(ctx, kKludges, yesNo(ctx, ctx.config.showKludges != 0)); },
     [](SetupContext& ctx) { ctx.config.showKludges = toggled(ctx.config.showKludges); }},
    {'Z',
     [](const SetupContext& ctx) {
       if (ctx.config.followsTerminal()) return labelled(ctx, kScreenSize, in(ctx, kTerminalSize));
       return labelled(ctx, kScreenSize, platform::format("%d x %d", ctx.config.screenWidth, ctx.config.screenLength));
     },
     askScreenSize},
    {'W',
     [](const SetupContext& ctx) {
       return labelled(ctx, kVideo, in(ctx, ctx.config.directVideo ? kVideoDirect : kVideoBios));
     },
     [](SetupContext& ctx) { ctx.config.directVideo = toggled(ctx.config.directVideo); }},
    {'M', [](const SetupContext& ctx) { return labelled(ctx, kMousePark, parkWord(ctx)); },
     [](SetupContext& ctx) { ctx.config.mouseParkPosition = nextOf(ctx.config.mouseParkPosition, 5); }},
    {'V', [](const SetupContext& ctx) { return labelled(ctx, kViewer, ctx.config.viewerCommand.str()); },
     [](SetupContext& ctx) { ctx.config.viewerCommand.assign(promptLine(ctx, kViewerPrompt, kViewerCommandLength)); }},
    {'U', [](const SetupContext& ctx) { return labelled(ctx, kViewerUse, viewerUseWord(ctx)); },
     [](SetupContext& ctx) { ctx.config.viewerUse = nextOf(ctx.config.viewerUse, 3); }},
    {'1', [](const SetupContext& ctx) { return labelled(ctx, kUserList1, ctx.config.userList1.str()); },
     [](SetupContext& ctx) {
       // Unlike the commands, the user lists are folded to upper case before they are stored.
       ctx.config.userList1.assign(platform::upperAscii(promptLine(ctx, kUserList1Prompt, kUserListLength)));
     }},
    {'2', [](const SetupContext& ctx) { return labelled(ctx, kUserList2, ctx.config.userList2.str()); },
     [](SetupContext& ctx) {
       ctx.config.userList2.assign(platform::upperAscii(promptLine(ctx, kUserList2Prompt, kUserListLength)));
     }},
    {'G', [](const SetupContext& ctx) { return std::string(in(ctx, kLanguage)); },
     [](SetupContext& ctx) { ctx.config.language = ctx.config.italian() ? 0 : 1; }},
    {'F', [](const SetupContext& ctx) { return std::string(in(ctx, kNetmailFlags)); }, runNetmailFlagsMenu},
    {'Q', [](const SetupContext& ctx) { return std::string(in(ctx, kQuotes)); }, runQuotesMenu},
    {'L', [](const SetupContext& ctx) { return std::string(in(ctx, kColours)); }, runColourMenu},
    {'E', [](const SetupContext& ctx) { return std::string(in(ctx, kExport)); }, runExportMenu},
    {'X', [](const SetupContext& ctx) { return std::string(in(ctx, kExit)); }, nullptr},
};

}  // namespace

void runMainMenu(SetupContext& ctx) {
  for (;;) {
    clearMenuScreen(ctx);
    for (const MainOption& option : kOptions) writeLine(ctx, option.shown(ctx));
    ctx.console.write(in(ctx, kSelect));
    const int key = readMenuKey(ctx, false);
    // Ends the line the key was read on, so that a prompt starts on a line of its own below the
    // menu.
    ctx.console.write("\r\n");
    const MainOption* chosen = nullptr;
    for (const MainOption& option : kOptions)
      if (option.key == key) chosen = &option;
    // An unknown key changes nothing; the bell sounds and the menu is drawn again.
    if (!chosen) {
      writeBell(ctx);
      continue;
    }
    // Must come before the call, as the X row holds a null pointer.
    if (!chosen->act) return;
    chosen->act(ctx);
  }
}

}  // namespace reader
