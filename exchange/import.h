// The import: every packet and bundle of the inbound, oldest first, stored
// into the base. Every file of the inbound ends imported, set aside with its
// reason, moved to the attach directory (a file that is no mail:
// arrived_files.h), or left where it is with its reason; only the import's
// own files, the mailer's partial ones and what was set aside before are
// passed over (inbound_names.h). A run with `retry` first takes back in what
// earlier runs set aside, as if it had just arrived: nothing of a set-aside
// file was stored, so nothing is stored twice.
//
// Each file is first moved into the work directory ".toss" inside the
// inbound, under a sequence number that keeps the order; a bundle is unpacked
// there, and only when every packet of it is out is the bundle removed. A
// packet is checked whole before anything of it is stored: its destination
// must be one of the station's addresses, its sender a friend, its password
// the friend's session password (without regard to case), and every message
// must read to the end. One that fails is renamed aside into the inbound as
// "NAME.bad" with a log line, and the run goes on; so is a bundle that is
// damaged, holds no packet or is no ZIP archive, and one that does not fit
// on the disk (it filled the disk needing more than was free, or filled it in
// the run before as well). A file that cannot be read, written, renamed or
// removed now is no bad mail: it stays where it is, said and counted as
// failed, for the next run. An area whose files are damaged so that an
// appended message would be read as part of another takes nothing ("Quorvex
// corrupted!"): its packet stays for the run after the repair. A packet is removed only
// after every message of it is stored and flushed to the disk; the journal
// beside it (import_journal.h) makes a run stopped or failed at any point
// resume without losing or doubling a message: the part it names last counts
// as stored only when its number holds that very record.
//
// Messages with a MSGID already in their area are dupes: counted, not stored.
// The reply links of the index follow MSGID and REPLY within an area, and mail
// for the station's users is noted in the personal-mail journal.
//
// The work directory's steps are here; the check and store of each packet in
// import_packet.h, the reply links in import_replies.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace msgbase {
struct Base;
}

namespace exchange {

struct SetAsideNote {
  std::string what;    // "packet" or "bundle"
  std::string reason;  // as said and logged
};

struct ImportSummary {
  int packets = 0;   // packets imported
  int areas = 0;     // areas that received mail
  int messages = 0;  // messages stored (bad mail included)
  int dupes = 0;
  int bad = 0;       // messages stored in the bad-mail area
  int aside = 0;     // packets and bundles set aside
  int failed = 0;    // files and messages left for the next run
  int arrived = 0;   // files that are no mail, moved to the attach directory
  std::vector<SetAsideNote> asideNotes;  // one for each set aside
  std::vector<std::string> left;         // what stays for the next run, and why
  std::vector<std::string> madeAreas;    // "area 5 made for TAG", for each echomail area made
  std::string attachDirectory;           // where the arrived files went
};

struct ImportSettings {
  bool progress = false;  // show a running count on the error output
  bool retry = false;     // take what earlier runs set aside back in first
};

ImportSummary importMail(msgbase::Base& base, const ImportSettings& settings);

// True when an import was stopped and left work for the next one: its
// journals name positions in the area files, which nothing else may move
// before it has finished.
bool importUnfinished(msgbase::Base& base);

// Holds the inbound's import lock, so that no import runs while the file
// returned stays open (a closed one when there is no inbound to import
// from); nothing when an import is running.
std::optional<platform::File> holdImportLock(msgbase::Base& base);

// "areas %d, messages in %d, dupes %d, bad %d, packets %d, aside %d", then
// why what was set aside went aside, counted by reason ("1 packet set aside:
// wrong packet password (from 2:332/100)"), the files that arrived and where
// they are, and what stays for the next run.
std::string importSummaryText(const ImportSummary& summary);

}  // namespace exchange
