// One call of the boss with binkd: `binkd -p -P BOSS CONFIG`, run with an
// argument vector, and what its log says of the session. binkd ends with exit
// code 0 after a failed session too, so the call counts as made only when the
// lines its log gained hold "done (to BOSS..., OK"; the reason of a failure is
// the last of those lines marked "?" or "!", with the session password, should
// binkd have written it, put out of sight.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace exchange {

struct CallResult {
  bool ok = false;
  std::string reason;  // why it failed, for the user
  int filesSent = 0, filesReceived = 0;
};

// What the lines a log gained say of a session with `boss` ("2:332/100@fidonet").
CallResult readSessionLog(std::string_view lines, const std::string& boss, const std::string& secret);

// binkd on `path` (a PATH value), else in /usr/sbin and /usr/local/sbin, where
// Debian and a local build put it.
std::optional<std::string> findBinkd(const std::string& path);

// The "log" path of a binkd configuration's text.
std::optional<std::string> binkdLogOf(const std::string& configText);

struct BinkdCall {
  std::string binkd;       // the program
  std::string config;      // host path of the configuration
  std::string boss;        // "2:332/100@fidonet"
  std::string secret;      // the session password, kept out of the reason
};

// Runs the call and reads the part of the log it wrote.
CallResult callBoss(const BinkdCall& call);

}  // namespace exchange
