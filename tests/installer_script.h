// The installer driven through tmux with scripted answers, for the tests
// that make a point as a user does.
#pragma once

#include <string>

#include "tmux_session.h"

namespace vellumor_tests {

#define ASSERT_SHOWN(session, text) ASSERT_TRUE((session).waitFor(text)) << (session).screen()
#define EXPECT_SHOWN(session, text) EXPECT_TRUE((session).waitFor(text)) << (session).screen()

// The package as a user unpacks it into "package": the three programs and the
// mailer's two language files.
void unpackPackage();

struct Answers {
  bool italian;
  std::string user;      // typed in lower case, stored capitalised
  std::string stored;
  std::string banner;    // quotes, $ and backticks, stored as data
  std::string system;
  std::string password;  // eight characters: the nodelist field has no terminator
  std::string host = "";  // the boss's binkp host; empty: the one proposed
  std::string packetPassword = "";  // empty: the session password, as proposed
};

// Goes through every step with the answers: modem 38400, locked, tone;
// address 2:332/100.7@fidonet; gateway and directories as proposed, the
// packer ARJ; one echomail area 5, LINUX.ITA. Returns when the run has ended.
void install(TmuxSession& s, const Answers& a);
// The two halves of it: the questions up to the end of the area editor, and
// from the page on the editor, where the run waits for a key, to the end.
void answerQuestions(TmuxSession& s, const Answers& a);
void finishInstallation(TmuxSession& s, const Answers& a);

}  // namespace vellumor_tests
