// What each file of the inbound is, by its name: the import's own work files,
// the partial files of the mailer, what an import set aside, packets, bundles,
// and everything else, which arrived for the user (the answer to a request, an
// attach, a nodelist difference).
//
// The names come from the peer and are taken as data: any name that ends in
// ".pkt" is a packet and any name ending in a day of the week and a digit or
// letter (".mo0", ".TU1") a bundle, whatever the rest holds (blanks, other
// scripts, any length); what is said and logged about a file shows its name
// through shownFileName, never raw.
#pragma once

#include <string>

namespace exchange {

enum class InboundKind {
  own,             // the import's work directory and lock, the mailer's directory for partial files
  mailerPartial,   // a file the mailer is still receiving (".hr", ".dt")
  setAside,        // "NAME.bad" or "NAME.bad.N" of a packet or bundle an import set aside
  packet,
  bundle,          // by its name; whether it is a ZIP archive is told by its content
  arrived,         // neither: a file for the user
};

InboundKind inboundKindOf(const std::string& name);

// The name a set-aside file had before ("x.pkt" of "x.pkt.bad.2"); empty when
// `name` is no set-aside name.
std::string setAsideOriginal(const std::string& name);

// `name` for a line of text: every byte outside printable ASCII becomes "?",
// so that no control sequence of a peer reaches a terminal or the log.
std::string shownFileName(const std::string& name);

// `name` cut at the front to at most `room` bytes, so that a name made of it
// stays one the file system takes and keeps its ending.
std::string tailOf(const std::string& name, size_t room);

}  // namespace exchange
