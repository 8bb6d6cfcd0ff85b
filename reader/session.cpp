#include "reader/session.h"

#include <strings.h>

#include <array>

#include "msgbase/message_index.h"
#include "platform/le_bytes.h"

namespace reader {

std::string Session::userName() const {
  if (!state.userKnown || state.currentUser < 0 || state.currentUser >= msgbase::kUserCount) return {};
  return base.node.users[state.currentUser].str();
}

bool Session::addressedToUser(const std::string& toName) const {
  std::string name = userName();
  return !name.empty() && ::strcasecmp(name.c_str(), toName.c_str()) == 0;
}

namespace {

// The stored last-read pointer of the current user in an area; 0 when there is
// none to read.
int storedLastRead(const Session& session, int area) {
  const msgbase::Base& base = session.base;
  int user = session.state.currentUser;
  if (user < 0 || user >= msgbase::kUserCount) return 0;
  platform::File file = platform::File::open(msgbase::baseFile(base, "LastRead.Vyn"), platform::FileMode::read);
  std::array<uint8_t, 2> bytes{};
  int64_t position = 2 * (int64_t(user) * base.node.areaCount + area);
  if (!file || !file.seek(position) || !file.readExact(bytes.data(), bytes.size())) return 0;
  return platform::loadI16(bytes.data());
}

}  // namespace

void enterArea(Session& session, int area) {
  ReaderState& state = session.state;
  state.currentArea = int16_t(area);
  state.messageCount = int16_t(std::min(msgbase::messageCountOf(session.base, area), 32767));
  int message = state.userKnown ? storedLastRead(session, area) : 0;
  // The mail processor purges and renumbers areas behind the reader's back, so
  // a stored pointer may lie beyond the messages that are left: start on the
  // last one then, never on a message that does not exist.
  if (message >= state.messageCount) message = state.messageCount - 1;
  if (message < 0) message = 0;
  state.currentMessage = int16_t(message);
}

}  // namespace reader
