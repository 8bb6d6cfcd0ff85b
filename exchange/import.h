// The import: every packet and bundle of the inbound, oldest first, stored
// into the base.
//
// Each file is first moved into the work directory ".toss" inside the
// inbound, under a sequence number that keeps the order; a bundle is unpacked
// there, and only when every packet of it is out is the bundle removed. A
// packet is checked whole before anything of it is stored: its destination
// must be one of the station's addresses, its sender a friend, its password
// the friend's session password (without regard to case), and every message
// must read to the end. One that fails is renamed aside into the inbound as
// "NAME.bad" with a log line, and the run goes on; so is a bundle that is
// damaged or holds no packet. A file that cannot be read, written, renamed or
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

#include "platform/dos_file.h"

namespace msgbase {
struct Base;
}

namespace exchange {

struct ImportSummary {
  int packets = 0;   // packets imported
  int areas = 0;     // areas that received mail
  int messages = 0;  // messages stored (bad mail included)
  int dupes = 0;
  int bad = 0;       // messages stored in the bad-mail area
  int aside = 0;     // packets and bundles set aside
  int failed = 0;    // messages that could not be stored (the packet stays for the next run)
};

struct ImportSettings {
  bool progress = false;  // show a running count on the error output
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

// "areas %d, messages in %d, dupes %d, bad %d, packets %d, aside %d".
std::string importSummaryText(const ImportSummary& summary);

}  // namespace exchange
