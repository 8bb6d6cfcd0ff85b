// The commands that exchange mail with the friends: packets and bundles in
// from the inbound, out to the outbound.
#include <unistd.h>

#include "exchange/export.h"
#include "exchange/import.h"
#include "msgbase/log.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;

// Something was set aside or left for the next run.
constexpr int kExitPartly = 3;

// The test is on the error stream, not on out: a run from a terminal with only its output
// redirected still asks for progress, while one with 2>file, as the program tests start it, does
// not.
bool progressWanted(const Base& base) { return ::isatty(::fileno(base.err)) != 0; }

// Sends one summary to two places: to out as "quorvex import: areas 1, ...", and to the log
// without the program's name. The program tests compare the printed line whole, so a change of
// wording or spacing here shows up there. The command name comes from the caller, not from the
// word typed.
void report(Base& base, const char* command, const std::string& summary) {
  std::fprintf(base.out, "quorvex %s: %s\n", command, summary.c_str());
  msgbase::logLine(base, ' ', std::string(command) + ": " + summary, 3);
}

// Runs for both import and toss, which is why toss reports itself as import. The words are checked
// before importMail starts, so a mistyped option is refused before any mail is handled.
int runImport(Base& base, const Arguments& arguments) {
  exchange::ImportSettings settings;
  for (const std::string& word : arguments) {
    // The comparison is exact, so --Retry is refused like any other word. The usage text comes
    // from the row named "import" in kExchangeCommands; if that row is renamed, the name here must
    // change with it.
    if (word != "--retry") usageError(*findCommand("import"));
    settings.retry = true;
  }
  settings.progress = progressWanted(base);
  exchange::ImportSummary s = exchange::importMail(base, settings);
  // The summary is printed and logged before the exit code is chosen, so a run that left something
  // behind still tells what it did get in.
  report(base, "import", exchange::importSummaryText(s));
  // One packet stored and one set aside gives aside 1, so 3, although mail came in. Dupes and bad
  // messages are not looked at: a run that has those and nothing aside or failed returns 0.
  return s.aside || s.failed ? kExitPartly : 0;
}

// Takes no options, so the arguments stay unnamed; the table row for export allows none.
int runExport(Base& base, const Arguments&) {
  exchange::ExportSettings settings;
  settings.progress = progressWanted(base);
  exchange::ExportSummary s = exchange::exportMail(base, settings);
  report(base, "export", exchange::exportSummaryText(s));
  // Any of the three is enough for 3. A single netmail without a route gives unrouted 1 and so 3,
  // even when all the other mail went out. held is a list and not a count, hence the test on
  // empty().
  return s.unrouted || s.failed || !s.held.empty() ? kExitPartly : 0;
}

// The pieces are joined by the compiler with nothing between them, so a piece whose sentence runs
// on must end in a blank, and the backslash must be the last character of its line. The closing
// sentence on exit codes describes kExitPartly and the test at the end of runImport; change them
// together.
#define IMPORT_EFFECT                                                                                              \
  "Tosses every packet (NAME.pkt) and ZIP bundle (NAME.mo0 and the like) of the inbound directory into the base, " \
  "oldest first. A packet must be addressed to one of the station's addresses and come from a friend with that "  \
  "friend's packet password (its first 8 characters, in any case); one that fails, or cannot be read whole, "  \
  "is renamed aside in the inbound as NAME.bad, with a log line, and the run goes on; so is a bundle that is "   \
  "damaged, holds no packet or " \
  "is no ZIP archive, and one that does not fit on the disk (it needs more room than was free, or filled the "     \
  "disk on two runs in a row). A file that cannot be read or written now stays for the next run. A packet stored in a bundle under a folder is imported under a name of its own; a bundle "  \
  "that holds other files as well is kept in the attach directory once its packets are in. Echomail goes into "   \
  "the area of its AREA: tag (in any case), which must be linked to the sending friend, without the AREA: line; " \
  "netmail for the station goes into #NETMAIL. Mail for an unknown or unlinked area, and netmail for other "       \
  "systems, goes into the area tagged #BAD; without one, the packet is set aside. After setautocreate on, "      \
  "echomail from the boss for a tag that has no area makes the area (as areafix +TAG does) and goes there. A "     \
  "text longer than a message holds (29999 characters) is stored in parts, each with the original's control "     \
  "lines, a SPLIT line and the sender's origin line, its subject starting with [PART/PARTS]. Texts marked with a CHRS line "  \
  "(UTF-8, LATIN-1, CP850, CP866, IBMPC, CP437) are converted to code page 437, each character it lacks shown as " \
  "\"?\". A message whose MSGID its area holds already is a dupe and is left out. Reply links follow MSGID and "   \
  "REPLY; mail for the station's users is noted for the reader's personal-mail scan. A packet is removed only "   \
  "once all its mail is stored and on the disk; a run that is stopped and started again stores nothing twice. "   \
  "Files that are neither packets nor bundles (answers to requests, attaches, nodelist differences) move to the " \
  "attach directory (setattaches; without one, the subdirectory attach of the point), under a plain name (no "    \
  "control characters, no leading dot or dash), numbered when theirs is taken there, and a message in #NETMAIL "  \
  "lists them; a file that cannot be moved stays in the inbound. binkd's partial files (.hr, .dt) are left "      \
  "alone. With --retry it first takes back in what earlier runs set aside, for after the cause is mended (a "      \
  "password set with setpktpass, an area created): nothing of a set-aside file was stored, so nothing is stored "  \
  "twice. Prints one line: areas, messages in, dupes, bad, packets, aside, then why each packet or bundle was "    \
  "set aside (\"1 packet set aside: wrong packet password (from 2:332/100)\"), the files that arrived, the areas made and what "   \
  "stays for the next run. Exit code 0, or 3 when something was set aside or left."

// Joined in the same way as IMPORT_EFFECT. Its last sentences promise the order of the printed
// counts and the meaning of exit code 3, which runExport derives from unrouted, failed and held.
#define EXPORT_EFFECT                                                                                                \
  "Writes every message written at this station and not yet sent, in #NETMAIL and in the echomail areas linked "    \
  "to a friend, into type-2+ packets in the outbound directory (BinkleyTerm style): echomail for every friend "      \
  "linked to its area, netmail for the friend it is addressed to, else by the routing rules, else for the boss. A "  \
  "packet carries the friend's session password (8 characters); messages get a MSGID (kept in the base, so that "  \
  "replies find them) and a CHRS line when they have none, echomail its AREA: and SEEN-BY lines. A friend with a packer gets ZIP bundles listed in its flow "     \
  "file, one without a raw packet (.out); a destination's files are changed only while its busy flag (.bsy) is "    \
  "free. Crash or Hold on the message, else the friend's crash or hold flag, "      \
  "chooses the flavour (.clo/.cut, .hlo/.hut). Local areas and mail that came in by import never leave. Sent "       \
  "messages are marked Sent; those with the kill attribute are deleted unless locked. A netmail flagged file "      \
  "attach sends the files its subject names (separated by blanks; a bare name is a file of the attach directory, "   \
  "see setattaches; a path is taken as typed) in the same call: each is listed in the flow file, and stays where "  \
  "it is unless its name in the subject begins with ^ (deleted once sent) or # (cut to nothing once sent); the "     \
  "subject goes out with the files' own names. An attach whose file is missing, or is no file, is not sent: it "    \
  "waits for the next run. A netmail flagged file request or update request asks the friend it goes through for "  \
  "the files its subject names (a word !PASSWORD after a name is that file's password): the names are written "    \
  "into the friend's request file (.req, readable by you only) with a flow file to start the call, and the "        \
  "netmail is marked Sent without going out as mail; an update request adds the time of the copy in the attach "  \
  "directory, so that only a newer file comes back. The files arrive in the inbound with the next call. Prints "   \
  "one line: areas, messages out, packets, unrouted, failed, and the netmails held with what each lacks. Exit "    \
  "code 0, or 3 when some mail could not be sent and stays for the next run."

// The two numbers of a row are the fewest and the most arguments it takes. With 0 and 0, toss
// cannot be given --retry although it shares runImport with import, which takes 0 or 1.
const Command kExchangeCommands[] = {
    {"import", "[--retry]", IMPORT_EFFECT, 0, 1, true, runImport},
    {"toss", "", "The same as import.", 0, 0, true, runImport},
    {"export", "", EXPORT_EFFECT, 0, 0, true, runExport},
};

}  // namespace

// The array is private to this source, so this span is the way to reach it. It stays valid for the
// whole run because the array is static, and its length follows the array, so a new row needs no
// count changed.
std::span<const Command> exchangeCommands() { return kExchangeCommands; }

}  // namespace quorvex
