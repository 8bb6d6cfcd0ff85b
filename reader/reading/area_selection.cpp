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
#include "reader/reading/reading_texts.h"

namespace reader {
namespace {

// The area's number of messages, right-aligned at the end of the tag's
// column where the tag leaves room for it (a tag of 29 characters leaves
// none), so the row keeps its columns.
void showCount(std::string& row, size_t tagLength, int count) {
  constexpr size_t kTagColumn = 48, kTagWidth = 30;
  const std::string digits = std::to_string(count);
  if (row.size() < kTagColumn + kTagWidth || tagLength + 1 + digits.size() > kTagWidth) return;
  row.replace(kTagColumn + kTagWidth - digits.size(), digits.size(), digits);
}

PickCommand areaKeyCommand(const ListInput& key) {
  PickCommand command = pickCursorKeyCommand(key);
  if (command == PickCommand::create) return PickCommand::nothing;  // no Ins here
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
  list.entryText = [&base](int area) {
    const msgbase::AreaRecord record = msgbase::areaRecord(base, area);
    std::string text = platform::format("%5d: %-40s %-30s", area, record.description.str().c_str(),
                                        record.tag.str().c_str());
    if (!record.description.empty()) showCount(text, record.tag.str().size(), msgbase::messageCountOf(base, area));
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
