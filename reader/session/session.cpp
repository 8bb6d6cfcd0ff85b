#include "reader/session/session.h"


#include <algorithm>

#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "platform/ascii_case.h"

namespace reader {

std::string Session::userName() const {
  if (!state.userKnown || state.currentUser < 0 || state.currentUser >= msgbase::kUserCount) return {};
  return base.node.users[state.currentUser].str();
}

bool Session::addressedToUser(const std::string& toName) const {
  std::string name = userName();
  return !name.empty() && platform::equalIgnoringAsciiCase(name, toName);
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
  if (message < 0) message = 0;
  state.currentMessage = int16_t(message);
}

}  // namespace reader
