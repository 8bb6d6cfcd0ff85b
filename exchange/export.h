// The export: every new message written at this station in the netmail area
// and in the echomail areas linked to a friend becomes part of a type-2+
// packet for that friend, in the outbound.
//
// A message goes out when it carries the Local attribute (it was written
// here, not imported), is neither deleted nor marked Sent, and lies in
// "#NETMAIL" or in an echomail area with friend links; local areas never
// leave. Echomail goes to every friend linked to its area, netmail to the
// friend that netmailRoute() names. The packet takes the friend's packet
// password and flavour; it becomes a ZIP bundle listed in the flow file when
// the friend has a packer, else a raw packet (".out" and the like), merged
// into one already waiting there. A message without a MSGID gets one, stored
// in the base in batches as the area is read, so the export holds no more
// than a batch whatever the number of messages. Only once a packet is
// complete on disk are its messages marked Sent, and those with Kill/sent
// (unless locked) deleted;
// the note of sent_marks.h makes the placing and the marks one step, which
// the next run finishes when this one was stopped or failed between them.
// A file attach sends the files its subject names with its packet
// (file_attach.h); a file request goes into the friend's request file instead
// of a packet (file_request.h).
#pragma once

#include <string>
#include <vector>

#include "exchange/packet.h"

namespace msgbase {
struct Base;
}

namespace exchange {

struct ExportSummary {
  int areas = 0;     // areas that had mail to send
  int messages = 0;  // messages exported
  int packets = 0;   // raw packets and bundles written
  int unrouted = 0;  // netmail with no friend to go through: left for the next run
  int failed = 0;    // messages whose packet could not be written: left for the next run
  // Netmails held back because they cannot go as they stand (a file attach
  // whose file is not there, a file request without a name), each said as
  // "message 3 of area 0: report.zip missing": left for the next run.
  std::vector<std::string> held;
};

struct ExportSettings {
  bool progress = false;  // show a running count on the error output
  int busyPatienceSeconds = 10;  // how long to wait for a mailer's busy flag to go
};

ExportSummary exportMail(msgbase::Base& base, const ExportSettings& settings);

// "areas %d, messages out %d, packets %d, unrouted %d, failed %d", then, when
// attaches were held, ", held %d (" and their reasons separated by "; " ")".
std::string exportSummaryText(const ExportSummary& summary);

}  // namespace exchange
