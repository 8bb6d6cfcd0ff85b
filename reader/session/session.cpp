/*
 * Keeps the session's position in the base (area, message number, message count) in step with
 * files that other programs may rewrite. `enterArea` sets a new position from the index and the
 * user's last-read pointer. `followCurrentArea` and `takeAreaAsItIs` then compare fresh file
 * stamps with `session.watched` and record the message in `state.place`; the first also searches
 * for a message that was renumbered. Both do nothing while no area is chosen.
 */
#include "reader/session/session.h"


#include <algorithm>

#include "msgbase/area_files.h"
#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"

namespace reader {

std::string Session::userName() const {
  if (!state.userKnown || state.currentUser < 0 || state.currentUser >= msgbase::kUserCount) return {};
  return base.node.users[state.currentUser].str();
}

bool Session::addressedToUser(const std::string& toName) const {
  std::string name = userName();
  // An unknown user has an empty name, which must not match a message whose addressee is blank.
  return !name.empty() && platform::equalIgnoringAsciiCase(name, toName);
}


namespace {

// A missing index counts as no messages, an incomplete record at the end is not counted, and the
// cap keeps the result within int16_t.
int16_t countOfIndex(const std::optional<platform::FileStamp>& index) {
  return index ? int16_t(std::min<int64_t>(index->size / int64_t(msgbase::kIndexRecordSize), 32767)) : 0;
}

}  // namespace

void followCurrentArea(Session& session) {
  ReaderState& state = session.state;
  if (state.currentArea < 0) return;
  AreaWatch now{state.currentArea, platform::fileStamp(msgbase::indexFileName(session.base, state.currentArea)),
                platform::fileStamp(msgbase::textFileName(session.base, state.currentArea))};
  const bool changed =
      now.area != session.watched.area || now.index != session.watched.index || now.text != session.watched.text;
  if (changed) {
    // Must come before the search below, which would otherwise read the files held open from
    // before the change.
    msgbase::noteAreaFilesChanged(session.base);
    session.watched = now;
  }
  state.messageCount = countOfIndex(now.index);
  ReaderState::Place& place = state.place;
  // False once the user has moved to another message: `place.identity` then belongs to the message
  // left, and searching for it would pull the user back.
  const bool atPlace = place.area == state.currentArea && place.number == state.currentMessage;
  // Without both files nothing can be looked for: the next read says what is wrong.
  if (changed && atPlace && place.identity && now.index && now.text) {
    const std::optional<int> found =
        msgbase::findMessage(session.base, state.currentArea, *place.identity, place.number);
    // The number stays as it was, so the user lands on whatever message now has it, or on the last
    // one after the limit below.
    if (!found) state.placeLost = true;
    if (found && *found != state.currentMessage) {
      state.currentMessage = int16_t(*found);
      state.currentIndex = msgbase::readIndexRecord(session.base, state.currentArea, *found);
    }
  }
  if (state.currentMessage >= state.messageCount) state.currentMessage = int16_t(std::max(state.messageCount - 1, 0));
  if (changed || !atPlace || (state.placeLost && place.identity))
    place = {state.currentArea, state.currentMessage,
             msgbase::identityOf(session.base, state.currentArea, state.currentMessage)};
}

void takeAreaAsItIs(Session& session) {
  ReaderState& state = session.state;
  if (state.currentArea < 0) return;
  AreaWatch now{state.currentArea, platform::fileStamp(msgbase::indexFileName(session.base, state.currentArea)),
                platform::fileStamp(msgbase::textFileName(session.base, state.currentArea))};
  if (now.area != session.watched.area || now.index != session.watched.index || now.text != session.watched.text) {
    msgbase::noteAreaFilesChanged(session.base);
    session.watched = now;
  }
  state.messageCount = countOfIndex(now.index);
  if (state.currentMessage >= state.messageCount) state.currentMessage = int16_t(std::max(state.messageCount - 1, 0));
  // Recorded on each call, since the reader's own command may have given the message a new
  // identity; the next `followCurrentArea` must look for that one.
  state.place = {state.currentArea, state.currentMessage,
                 msgbase::identityOf(session.base, state.currentArea, state.currentMessage)};
}

void enterArea(Session& session, int area) {
  ReaderState& state = session.state;
  state.currentArea = int16_t(area);
  state.messageCount = int16_t(std::min(msgbase::messageCountOf(session.base, area), 32767));
  int message = state.userKnown ? msgbase::readLastReadEntry(session.base, state.currentUser, area).value_or(0) : 0;
  // The mail processor purges and renumbers areas behind the reader's back, so
  // a stored pointer may lie beyond the messages that are left: start on the
  // last one then, never on a message that does not exist.
  if (message >= state.messageCount) message = state.messageCount - 1;
  // An empty area gets here with -1: pointer 0 is not below count 0, so the line above made it 0 -
  // 1.
  if (message < 0) message = 0;
  state.currentMessage = int16_t(message);
}

}  // namespace reader
