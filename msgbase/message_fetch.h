// Reading one whole message of an area, with the full network addresses of its
// sender and addressee.
//
// The stored header keeps only part of an address, so the rest is worked out
// by the kind of area:
//   local areas (a tag beginning with "#", other than "#NETMAIL"): both
//     addresses are the station's main address;
//   netmail: net and node come from the header, the points from the TOPT and
//     FMPT control lines, the zones from the INTL line or else from the area's
//     address; mail from or to the gateway name "UUCP" gives the real name and
//     Internet address of its "From: " or "To: " line;
//   echomail: the addressee is the station's main address, the sender's comes
//     from the last "(" of the text, the origin line, which may also hold an
//     Internet address: the sender is then the inbound UUCP gateway.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/area_files.h"
#include "msgbase/net_address.h"
#include "msgbase/result.h"

namespace msgbase {

struct Base;

struct FetchedMessage {
  std::string date;      // at most 20 characters
  std::string toName;    // at most 36
  std::string fromName;  // at most 36; the real name for gateway mail
  std::string subject;   // at most 72
  std::string text;      // unpacked, at most 29999 characters
  AddressEntry fromAddress;
  AddressEntry toAddress;  // netmail addresses carry no domain
  uint16_t attributes = 0;  // MessageAttributes of the header
  uint16_t status = 0;      // of the index record
  int16_t replyTo = 0;
  int16_t nextReply = 0;
  std::string fromGateway;  // the sender's Internet address for gateway mail, else empty
  std::string toGateway;    // the addressee's Internet address for gateway mail, else empty
};

// Reads message `message` of `area` through files held in `files`. Refusals:
// an area that does not exist ("%d is not a valid area number"), area files
// that cannot be opened ("Quorvex corrupted!"), a negative message number
// ("the message doesn't exist!"), one at or beyond the count ("I can't find the
// message"), a text stored in an unknown way ("unknown compression method").
Result<FetchedMessage> fetchHeldMessage(Base& base, AreaFiles& files, int area, int message);

// fetchHeldMessage through the base's files of the area last read, ending the
// program through fatalError on a refusal.
FetchedMessage fetchMessage(Base& base, int area, int message);

}  // namespace msgbase
