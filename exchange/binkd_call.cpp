/*
 * callBoss makes one poll: it finds the log path in the configuration, notes the log's size, runs
 * binkd and hands readSessionLog what the log gained plus the captured output. readSessionLog
 * turns that text into a CallResult without touching any file. The size has to be taken before the
 * run, since it marks where this session's lines begin.
 */
#include "exchange/binkd_call.h"

#include <sstream>

#include "platform/child_program.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace exchange {
namespace {

std::string wholeHostFile(const std::string& path, int64_t from) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  std::string text;
  // A file that cannot be opened or positioned gives an empty text, which the caller cannot tell
  // from an empty file.
  if (!file || !file.seek(from)) return text;
  char block[8192];
  for (size_t got; (got = file.read(block, sizeof block)) > 0;) text.append(block, got);
  return text;
}

int64_t hostFileSize(const std::string& path) {
  platform::File file = platform::File::openHost(path, platform::FileMode::read);
  return file ? file.size() : 0;
}

// "? 20 Dec 07:34:56 [1104] connection ... refused" without the mark, the date and the process.
std::string messageOf(const std::string& line) {
  const size_t bracket = line.find("] ");
  return bracket == std::string::npos ? line : line.substr(bracket + 2);
}

// Every occurrence of `secret` (in any case) as asterisks.
std::string hidden(std::string text, const std::string& secret) {
  if (secret.empty()) return text;
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
  };
  const std::string needle = lower(secret);
  const std::string mask = "********";
  // The search resumes after the mask, so a secret made of asterisks is not found again inside it:
  // with "**" in "wrong ** given" the match at 6 is replaced and the search goes on at 14.
  // Lowering changes no length, so a position in the lowered copy holds in the text.
  for (size_t at = 0; (at = lower(text).find(needle, at)) != std::string::npos; at += mask.size())
    text.replace(at, secret.size(), mask);
  return text;
}

}  // namespace

CallResult readSessionLog(std::string_view lines, const std::string& boss, const std::string& secret) {
  CallResult result;
  std::istringstream in{std::string(lines)};
  std::string lastProblem;
  bool done = false;
  for (std::string line; std::getline(in, line);) {
    // A problem line may quote the remote's own words.
    if (!line.empty() && (line[0] == '?' || line[0] == '!')) lastProblem = platform::singleLine(messageOf(line));
    const size_t at = line.find("done (to " + boss);
    if (at == std::string::npos) continue;
    done = true;
    // Each matching line sets this anew, so the last one decides when the text holds several.
    result.ok = line.find(", OK", at) != std::string::npos;
    const size_t counts = line.find("S/R: ", at);
    if (counts != std::string::npos) std::sscanf(line.c_str() + counts, "S/R: %d/%d", &result.filesSent, &result.filesReceived);
  }
  if (!result.ok)
    result.reason = hidden(!lastProblem.empty() ? lastProblem
                           : done           ? "the session did not end well"
                                            : "binkd made no session with " + boss,
                           secret);
  return result;
}

std::optional<std::string> findBinkd(const std::string& path) {
  if (std::optional<std::string> found = platform::findOnPath("binkd", path)) return found;
  return platform::findOnPath("binkd", "/usr/sbin:/usr/local/sbin");
}

std::optional<std::string> binkdLogOf(const std::string& configText) {
  std::istringstream lines(configText);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, path;
    if (words >> keyword >> path && keyword == "log") return path;
  }
  return std::nullopt;
}

CallResult callBoss(const BinkdCall& call) {
  // A configuration without a log line, or one that cannot be read, leaves only the captured
  // output to judge by.
  const std::optional<std::string> log = binkdLogOf(wholeHostFile(call.config, 0));
  const int64_t before = log ? hostFileSize(*log) : 0;
  // The boss's address without its domain, as binkd's -P takes it.
  const std::string target = call.boss.substr(0, call.boss.find('@'));
  platform::ProgramRun run =
      platform::runProgram(call.binkd, {"binkd", "-p", "-P", target, call.config}, platform::ChildOutput::captured);
  if (!run.started) return {false, "binkd could not be started: " + run.startError, 0, 0};
  std::string lines;
  if (log) {
    // A log that grew from 5000 to 5600 bytes is read from 5000; one that is now 300 bytes long is
    // read from 0.
    const int64_t after = hostFileSize(*log);
    lines = wholeHostFile(*log, after >= before ? before : 0);  // a log started afresh is read whole
  }
  lines += run.output + run.errors;  // what binkd says before its log is open
  CallResult result = readSessionLog(lines, call.boss, call.secret);
  // A good log line does not outweigh a failing exit; the file counts read from it stay in the
  // result.
  if (result.ok && !run.succeeded()) {
    result.ok = false;
    result.reason = platform::format("binkd ended with exit code %d", run.exitCode);
  }
  return result;
}

}  // namespace exchange
