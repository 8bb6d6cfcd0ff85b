/*
 * Compares an area's message count with the user's stored last-read pointer to count, find and
 * clear new mail. The count and the search read the pointer, while catchUpArea() moves it, under a
 * lock, together with the session's current message. A user without pointers has no new mail in
 * any area.
 */
#include "reader/reading/new_mail.h"

#include <algorithm>

#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "reader/reading/reading_texts.h"
#include "reader/session/busy_base.h"
#include "reader/toolkit/message_box.h"

namespace reader {

bool userKeepsPointers(const Session& session) {
  const ReaderState& state = session.state;
  return state.userKnown && state.currentUser >= 0 && state.currentUser < msgbase::kUserCount;
}

bool requirePointerUser(Session& session) {
  if (userKeepsPointers(session)) return true;
  ScreenContext& ctx = session.screen;
  noticeAndWait(ctx, pick(ctx, texts::kUserNotEnabled), texts::kUserNotEnabledLength);
  return false;
}

int newMessageCount(Session& session, int area) {
  if (!userKeepsPointers(session)) return 0;
  const int count = msgbase::messageCountOf(session.base, area);
  const int pointer = msgbase::readLastReadEntry(session.base, session.state.currentUser, area).value_or(0);
  // With 40 messages, pointer 39 leaves 0 and pointer -1 leaves all 40. A pointer beyond the end,
  // as after messages were removed, would go negative and is clamped to 0.
  return std::clamp(count - 1 - pointer, 0, count);
}

std::optional<int> nextAreaWithNewMail(Session& session) {
  msgbase::Base& base = session.base;
  const int count = base.node.areaCount;
  msgbase::refreshAreaTable(base);
  // Steps 1 to count - 1 visit the other areas once and leave out the current one.
  for (int step = 1; step < count; ++step) {
    const int area = (session.state.currentArea + step) % count;
    if (!msgbase::areaRecord(base, area).description.empty() && newMessageCount(session, area) > 0) return area;
  }
  return std::nullopt;
}

bool catchUpArea(Session& session) {
  ReaderState& state = session.state;
  ScreenContext& ctx = session.screen;
  if (state.messageCount <= 0) return false;
  const bool yes = askYesNo(ctx, pick(ctx, texts::kCatchUpQuestion), false);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  if (!yes) return false;
  // Taken only after the answer, so the pointers are not locked while the user thinks.
  std::optional<msgbase::BaseLock> lock = holdForChange(session, msgbase::lockPointers(session.base));
  if (!lock) return false;
  const int last = state.messageCount - 1;
  msgbase::setLastRead(session.base, state.currentUser, state.currentArea, last, true);
  state.currentMessage = int16_t(last);
  return true;
}

}  // namespace reader
