/*
 * Shows the origin table as a pick list and changes the `originIndex` of an area, either to a
 * chosen entry or to one written on the spot. `selectOrigin` supplies the row texts, the entries
 * that may be chosen and the meaning of the keys; the list runner then hands back commands, and
 * each answer closes the list with a result or lets it go on. Creating points the area at its slot
 * before the text is typed.
 */
#include "reader/reading/origin_selection.h"

#include <algorithm>

#include "msgbase/area_table.h"
#include "msgbase/origin_table.h"
#include "platform/format.h"
#include "reader/toolkit/edit_line.h"
#include "reader/toolkit/message_box.h"
#include "reader/toolkit/pick_list.h"
#include "reader/reading/reading_texts.h"

namespace reader {
namespace {

// Origin texts hold at most this many characters (60 bytes with the zero).
constexpr int kOriginTextMax = int(msgbase::kOriginEntrySize) - 1;

// Upper-case letters only: lower case has no meaning in this list.
PickCommand originKeyCommand(const ListInput& key) {
  // The cursor-key meanings come first; a letter is looked at only when an ordinary key has none
  // of them.
  PickCommand command = pickCursorKeyCommand(key);
  if (key.kind != ListInput::Kind::key || command != PickCommand::nothing) return command;
  switch (key.code) {
    case 'P': return PickCommand::up;
    case 'N': return PickCommand::down;
    case 'L': return PickCommand::pageUp;
    case 'C': return PickCommand::pageDown;
    case 'I': return PickCommand::create;
    default: return PickCommand::nothing;
  }
}

void setOriginIndex(msgbase::Base& base, int area, int index) {
  // Storing the same index again would mark the area table as changed for nothing.
  if (msgbase::areaRecord(base, area).originIndex == index) return;
  msgbase::changeAreaRecord(base, area, [&](msgbase::AreaRecord& r) { r.originIndex = uint8_t(index); });
}

int createOrigin(Session& session, int area) {
  ScreenContext& ctx = session.screen;
  auto& entries = session.base.origins.entries;
  auto freeSlot = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.empty(); });
  // With no empty entry this is 256, one past the table, and the branch below replaces it with
  // 255.
  int slot = int(freeSlot - entries.begin());
  if (freeSlot == entries.end()) {
    beep(ctx);
    messageBoxCentre(ctx,
                     pick(ctx, texts::kOriginsFull),
                     70);
    waitKeyOrClick(ctx);
    slot = msgbase::kOriginCount - 1;
  }
  // Done before the editing, so Esc at the text still leaves the area on this slot.
  msgbase::changeAreaRecord(session.base, area, [&](msgbase::AreaRecord& r) { r.originIndex = uint8_t(slot); });

  messageBoxCentre(ctx, platform::format("Origin#%d: ", slot), 74);
  // Editing starts from what the slot holds: nothing in a free one, the old origin in slot 255.
  // The table takes the text only when `editLine` returns 0.
  std::string text = entries[size_t(slot)].str();
  if (editLine(ctx, ctx.console.whereX(), ctx.console.whereY(), kOriginTextMax, text, CaseMode::asTyped,
               false) == 0)
    entries[size_t(slot)].assign(text);
  return kOriginCreated;
}

}  // namespace

int selectOrigin(Session& session, int area) {
  ScreenContext& ctx = session.screen;
  msgbase::Base& base = session.base;
  // The bottom row is kept for the prompt, so 25 rows give pages of 24.
  const int pageLength = std::max(ctx.console.screenLength() - 1, 1);
  if (area < 0 || area >= base.node.areaCount) {
    beep(ctx);
    return 0;
  }

  PickList list;
  list.count = msgbase::kOriginCount;
  list.prompt = pick(ctx, texts::kSelectOrigin);
  list.entryText = [&base](int index) {
    return platform::format("%3d: ", index) + base.origins.entries[size_t(index)].str();
  };
  // The highlight can stand on an empty slot, but choosing it is refused with a beep.
  list.selectable = [&base](int index) { return !base.origins.entries[size_t(index)].empty(); };
  list.keyCommand = originKeyCommand;

  const int current = msgbase::areaRecord(base, area).originIndex;
  return runPickList(ctx, list, pickStateAt(current, pageLength), [&](const PickEnd& end) -> std::optional<int> {
    switch (end.command) {
      case PickCommand::choose: setOriginIndex(base, area, end.entry); return end.entry;
      case PickCommand::leave: return current;
      case PickCommand::create:
      case PickCommand::clickOnPrompt: return createOrigin(session, area);
      // No value keeps the list open.
      default: beep(ctx); return std::nullopt;
    }
  });
}

}  // namespace reader
