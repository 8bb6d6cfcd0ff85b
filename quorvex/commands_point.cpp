// The commands of a point's day: its binkd configuration, and the poll of the
// boss that sends and brings in the mail.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "exchange/binkd_call.h"
#include "exchange/binkd_config.h"
#include "exchange/binkd_paths.h"
#include "exchange/host_files.h"
#include "exchange/outbound.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "msgbase/log.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using msgbase::Base;
using platform::format;

// Mail was set aside or left for the next run.
constexpr int kExitPartly = 3;
// The call of the boss failed: what was exported waits in the outbound.
constexpr int kExitCallFailed = 4;

// Made from the working directory, which is where the commands expect the point to be. The
// overload with an error code does not throw; on failure it gives an empty path.
std::string configPath() {
  std::error_code error;
  return fs::absolute(exchange::kBinkdConfigName, error).string();
}

// Gives the same line to the output and to the log, so it must never be handed a password. The
// line comes without its newline, which is added for the output only.
void say(Base& base, const std::string& line) {
  std::fprintf(base.out, "quorvex %s\n", line.c_str());
  msgbase::logLine(base, ' ', line, 3);
}

// Logs the refusal under the command's name and then throws. As it never returns, callers may use
// the value they have just tested without an else branch. The callers choose the code: 2 when the
// base or the host given does not serve, 1 when files could not be written or brought up to date.
[[noreturn]] void refuse(Base& base, const char* command, const msgbase::Refusal& refusal, int code) {
  msgbase::logLine(base, '!', std::string(command) + ": " + refusal.text, 1);
  throw platform::ProgramExit(code, refusal.text + "\n");
}

// binkd takes the parts of files it receives in this directory of the inbound.
void makeTemporaryInbound(const exchange::BinkdSetup& setup) {
  // Missing parents are made too, and a directory that is already there is no error, so each poll
  // can call this again. A failure is not reported here.
  std::error_code error;
  fs::create_directories(setup.inbound + "/.binkd", error);
}

// Settles the host first, then builds the setup from it, writes the file and makes the directory
// for partly received files. The host comes from the argument or, without one, from the file about
// to be replaced, so that file must be read before writeBinkdConfig runs.
int runBinkdConfig(Base& base, const Arguments& arguments) {
  const std::string path = configPath();
  exchange::BinkpHost host;
  if (!arguments.empty()) {
    auto parsed = exchange::parseBinkpHost(arguments[0]);
    if (!parsed) refuse(base, "binkdconfig", parsed.refusal(), 2);
    host = *parsed;
  } else {
    // Without a host, the one of the file being rewritten.
    auto boss = exchange::binkdSetupOf(base, {"localhost", exchange::kBinkpPort});
    // A file that cannot be read counts as empty text, which names no host. That case and a base
    // that gives no setup both end in the request to name a host.
    std::optional<exchange::BinkpHost> old =
        boss ? exchange::bossHostIn(exchange::readHostText(path).value_or(""), boss->boss) : std::nullopt;
    if (!old)
      throw platform::ProgramExit(
          1, "quorvex binkdconfig: name the boss's binkp host: quorvex binkdconfig HOST[:PORT]\n");
    host = *old;
  }
  // Built with the real host this time; a base that lacks something is refused here with its own
  // reason, before the old file is touched.
  auto setup = exchange::binkdSetupOf(base, host);
  if (!setup) refuse(base, "binkdconfig", setup.refusal(), 2);
  std::fprintf(base.out, "Writing %s...\n", exchange::kBinkdConfigName);
  auto written = exchange::writeBinkdConfig(path, exchange::binkdConfigText(*setup));
  if (!written) refuse(base, "binkdconfig", written.refusal(), 1);
  makeTemporaryInbound(*setup);
  // Tells only whether there is a session password, never the password itself, since this line
  // also goes into the log.
  say(base, format("binkdconfig: %s calls its boss %s at %s, %s", exchange::binkdAddress(setup->point, setup->domain).c_str(),
                   exchange::binkdAddress(setup->boss, setup->domain).c_str(), formatBinkpHost(setup->host).c_str(),
                   setup->sessionPassword.empty() ? "without a session password" : "with the session password"));
  return 0;
}

// Progress is shown only when the error stream is a terminal, so a redirected one receives no
// progress output.
bool progressWanted(const Base& base) { return ::isatty(::fileno(base.err)) != 0; }

// The poll file binkd makes for the boss, which a call that failed leaves
// behind; removed when the call made it, so the outbound stays as it was.
std::optional<std::string> pollFileOf(Base& base, const msgbase::NetAddress& boss) {
  // The directory must already end in its separator, as the parts are joined without one. Without
  // a place in the outbound for the boss there is no name, and runPoll then leaves the poll file
  // alone.
  std::optional<exchange::OutboundPlace> place = exchange::outboundPlace(base, boss);
  if (!place) return std::nullopt;
  return place->directory + place->stem + ".dlo";
}

// What was written anew so that binkd works in `directory`.
std::string followedText(const exchange::PathsFollowed& followed, const std::string& directory) {
  // With the configuration and one flow file changed the list reads "binkd.cfg and 1 flow file";
  // with two flow files alone it is "2 flow files". The caller asks changed() first, as with
  // neither the list would be empty.
  std::string files = followed.config ? "binkd.cfg" : "";
  if (followed.flowFiles > 0)
    files += format("%s%d flow file%s", files.empty() ? "" : " and ", followed.flowFiles, followed.flowFiles == 1 ? "" : "s");
  std::string text = "binkd's paths now follow " + directory;
  if (!followed.from.empty()) text += " (they named " + followed.from + ")";
  return text + ": " + files + " written anew";
}

// Checks everything the call needs before it touches any mail, then brings the paths up to date,
// exports, calls and imports. A failed call does not end the run: the import still follows, and
// only the exit code at the end tells of it.
int runPoll(Base& base, const Arguments&) {
  const std::string path = configPath();
  if (!platform::fileExists(exchange::kBinkdConfigName))
    throw platform::ProgramExit(
        1, "quorvex poll: there is no binkd.cfg here: write it with quorvex binkdconfig HOST[:PORT]\n");
  // The host is a filler here as well: the call is given the path of binkd.cfg, which names the
  // real one. The setup is needed for the addresses, the session password and the directories.
  auto setup = exchange::binkdSetupOf(base, {"localhost", exchange::kBinkpPort});
  if (!setup) refuse(base, "poll", setup.refusal(), 2);
  const char* pathVariable = std::getenv("PATH");
  // getenv gives a null pointer when PATH is not set, from which no string may be made; an empty
  // search path stands in for it.
  std::optional<std::string> binkd = exchange::findBinkd(pathVariable ? pathVariable : "");
  if (!binkd) throw platform::ProgramExit(1, "quorvex poll: binkd is not installed (apt-get install binkd)\n");
  // Before the export adds to the flow files: their old lines must name this directory first.
  auto followed = exchange::followPointDirectory(base, *setup, path);
  if (!followed) refuse(base, "poll", followed.refusal(), 1);
  if (followed->changed()) say(base, "poll: " + followedText(*followed, setup->pointDirectory));
  makeTemporaryInbound(*setup);

  exchange::ExportSettings exportSettings;
  exportSettings.progress = progressWanted(base);
  const exchange::ExportSummary exported = exchange::exportMail(base, exportSettings);
  say(base, "export: " + exchange::exportSummaryText(exported));

  const std::string boss = exchange::binkdAddress(setup->boss, setup->domain);
  const std::optional<std::string> pollFile = pollFileOf(base, setup->boss);
  // Noted before the call, so that afterwards a poll file the call has made can be told from one
  // that was waiting already.
  const bool pollFileWasThere = pollFile && fs::exists(*pollFile);
  // Puts the export's line out before the call begins, which can take a while.
  std::fflush(base.out);
  const exchange::CallResult call = exchange::callBoss({*binkd, path, boss, setup->sessionPassword});
  std::error_code error;
  // Removes the file only when the call failed, the file was not there before and it is empty. One
  // with contents may list mail that still has to go. Its existence is tested before its size, and
  // the calls with an error code do not throw if it vanishes in between.
  if (!call.ok && pollFile && !pollFileWasThere && fs::exists(*pollFile, error) && fs::file_size(*pollFile, error) == 0)
    fs::remove(*pollFile, error);
  if (call.ok)
    say(base, format("poll: call to %s OK: files sent %d, received %d", boss.c_str(), call.filesSent,
                     call.filesReceived));
  else
    say(base, format("poll: call to %s failed: %s", boss.c_str(), call.reason.c_str()));

  // Runs after a failed call too, because files may have arrived complete before the session broke
  // off.
  exchange::ImportSettings importSettings;
  importSettings.progress = progressWanted(base);
  const exchange::ImportSummary imported = exchange::importMail(base, importSettings);
  say(base, "import: " + exchange::importSummaryText(imported));

  // Adds up what did not get through on either side. With one message unrouted, two entries held
  // and one set aside by the import the sum is 4, and a good call then ends with exit code 3.
  const int aside = exported.unrouted + exported.failed + int(exported.held.size()) + imported.aside + imported.failed;
  say(base, format("poll: %s; messages out %d, in %d, aside %d%s", call.ok ? "call OK" : "call FAILED",
                   exported.messages, imported.messages, aside,
                   call.ok ? "" : "; the outbound is kept for the next poll"));
  // The failed call goes before mail set aside: with both, the code is 4, and the number aside is
  // told only in the line above.
  if (!call.ok) return kExitCallFailed;
  return aside ? kExitPartly : 0;
}

#define BINKDCONFIG_EFFECT                                                                                           \
  "Writes binkd.cfg in the point's directory, the configuration of the binkd mailer for calling the boss: the "      \
  "main address and its domain, the boss (friend 0) with its session password, the inbound and the outbound of "    \
  "the base, the system's name (the System line of Binkley.Cfg, when there is one) and HOST, the boss's binkp "      \
  "host name or IP address, with the port after a colon (24554 when none is given; an IPv6 address goes in "         \
  "brackets). Without HOST it rewrites the file with the host it already names, as after a change of the session " \
  "password. The file is readable by its owner only; the password is never shown. binkd's log is binkd.log, the "  \
  "parts of files being received wait in the inbound's .binkd directory. Exit code 0; 2 when the base lacks "      \
  "something the file needs or holds what binkd cannot take; 1 when no host is known or the file cannot be "       \
  "written."

#define POLL_EFFECT                                                                                                 \
  "The day's mail in one go: exports the new mail (as export does), calls the boss once with binkd (binkd -p -P "   \
  "BOSS binkd.cfg, found on PATH or in /usr/sbin), then imports what arrived (as import does). First it sets the "  \
  "paths of binkd.cfg and of the boss's flow files to the point's directory, so a point that was copied or moved "  \
  "polls from where it is; it says so when it changed them. binkd's exit code "                                     \
  "does not tell a failed session, so its log is read: the call is good only when the session ended OK. Prints "    \
  "the export's and the import's lines, one for the call, and one in all: call OK or FAILED, messages out, in, "    \
  "aside. A failed call leaves the outbound as it was, for the next poll; what arrived before the failure is "     \
  "imported all the same. Exit code 0; 3 when the call went well but mail was set aside or left for the next run; " \
  "4 when the call failed; 1 when there is no binkd.cfg (see binkdconfig) or no binkd."

// The two numbers are the fewest and the most arguments: binkdconfig takes its host or nothing,
// and poll takes none, which is why runPoll leaves its arguments unnamed.
const Command kPointCommands[] = {
    {"binkdconfig", "[HOST[:PORT]]", BINKDCONFIG_EFFECT, 0, 1, true, runBinkdConfig},
    {"poll", "", POLL_EFFECT, 0, 0, true, runPoll},
};

}  // namespace

// The span only refers to the table, which lives as long as the program, so it stays valid for the
// caller.
std::span<const Command> pointCommands() { return kPointCommands; }

}  // namespace quorvex
