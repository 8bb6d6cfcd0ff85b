#include "reader/reading/area_selection.h"

#include <algorithm>

#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "platform/ascii_case.h"
#include "reader/outside/dos_shell.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/pick_list.h"
#include "reader/reading/new_mail.h"
#include "reader/reading/reading_texts.h"

namespace reader {
namespace {

// The columns of an entry "%5d: %-40s %-30s".
constexpr size_t kDescriptionColumn = 7, kDescriptionWidth = 40, kEntryWidth = 78;

// The area's counts. A screen with room for them beside the entry, left of
// the clock, shows the number of messages and, when the user keeps pointers,
// how many are new, after the tag. A narrower one has room for one number at
// the end of the description's column, where a description leaves room for
// it (the clock takes the end of the tag's column on row 1): the new count
// marked as new, nothing when none is, or the number of messages for a user
// without pointers.
void showCounts(Session& session, std::string& row, size_t descriptionLength, int area) {
  ScreenContext& ctx = session.screen;
  const int total = msgbase::messageCountOf(session.base, area);
  const bool pointers = userKeepsPointers(session);
  const int fresh = pointers ? newMessageCount(session, area) : 0;
  const std::string wide = pointers ? platform::format(std::string(pick(ctx, texts::kWideCounts)).c_str(), total, fresh)
                                    : platform::format(std::string(pick(ctx, texts::kWideTotal)).c_str(), total);
  const int width = ctx.console.screenWidth();
  if (int(kEntryWidth + 1 + wide.size()) < clockColumn(width)) {
    row += " " + wide;
    return;
  }
  if (pointers && fresh == 0) return;
  const std::string number =
      pointers ? platform::format(std::string(pick(ctx, texts::kNewCount)).c_str(), fresh) : std::to_string(total);
  if (row.size() < kEntryWidth || descriptionLength + 1 + number.size() > kDescriptionWidth) return;
  row.replace(kDescriptionColumn + kDescriptionWidth - number.size(), number.size(), number);
}

PickCommand areaKeyCommand(const ListInput& key) {
  PickCommand command = pickCursorKeyCommand(key);
  if (command == PickCommand::create) return PickCommand::nothing;  // no Ins here
  if (key.kind == ListInput::Kind::extendedKey && key.code == platform::keys::scan::f1) return PickCommand::help;
  if (key.kind != ListInput::Kind::key || command != PickCommand::nothing) return command;
  switch (platform::upperAscii(key.code)) {
    case 'P': return PickCommand::up;
    case 'N': return PickCommand::down;
    case 'L': return PickCommand::pageUp;
    case 'C': return PickCommand::pageDown;
    case '?': return PickCommand::help;
    case 'J': return PickCommand::shell;
    case 'S': return PickCommand::stop;
    default: return PickCommand::nothing;
  }
}

// The shell over the list: the screen is saved, the shell runs on a cleared
// screen, and the list comes back as it was.
void shellFromList(Session& session) {
  ScreenContext& ctx = session.screen;
  ScreenSave saved(ctx.console);
  saved.save();
  clearScreen(ctx);
  dosShell(session, ctx.config.language);
  ctx.console.setScreenSize(ctx.console.screenWidth(), ctx.console.screenLength());
  saved.restore();
  resetMouse(ctx);
  setMouseRange(ctx, 1, 1, 8 * ctx.console.screenWidth() - 1, 8 * ctx.console.screenLength() - 1);
  parkMouse(ctx);
  cursorHidden(ctx);
}

}  // namespace

int selectArea(Session& session, bool setCurrent, bool fromTop, int first) {
  ScreenContext& ctx = session.screen;
  msgbase::Base& base = session.base;
  const int count = base.node.areaCount;
  const int pageLength = std::max(ctx.console.screenLength() - 1, 1);
  const int leaveResult = fromTop ? 0 : session.state.currentArea;
  if (count <= 0) {
    beep(ctx);
    return leaveResult;
  }

  PickList list;
  list.count = count;
  list.prompt = pick(ctx, texts::kSelectArea);
  // Areas and their counts as they are now: other programs may have changed
  // the table or brought mail since the list was last shown.
  msgbase::refreshAreaTable(base);
  list.entryText = [&session, &base](int area) {
    const msgbase::AreaRecord record = msgbase::areaRecord(base, area);
    const std::string description = record.description.str();
    std::string text = platform::format("%5d: %-40s %-30s", area, description.c_str(), record.tag.str().c_str());
    if (!description.empty()) showCounts(session, text, description.size(), area);
    return text;
  };
  list.selectable = [&base](int area) { return !msgbase::areaRecord(base, area).description.empty(); };
  list.keyCommand = areaKeyCommand;

  if (fromTop || first < 0 || first >= count) first = 0;
  return runPickList(ctx, list, pickStateAt(first, pageLength), [&](const PickEnd& end) -> std::optional<int> {
    switch (end.command) {
      case PickCommand::choose:
        if (setCurrent) enterArea(session, end.entry);
        return end.entry;
      case PickCommand::leave: return leaveResult;
      case PickCommand::stop:
        session.state.quitRequested = true;
        return leaveResult;
      case PickCommand::help: helpAreaSelection(ctx); break;
      case PickCommand::shell: shellFromList(session); break;
      default: beep(ctx); break;  // a click on the prompt row names no area on the page
    }
    return std::nullopt;
  });
}

}  // namespace reader
