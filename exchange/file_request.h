// A netmail flagged "file request" or "update request" on its way out: the
// names of its subject become lines of the request file beside the flow files
// of the friend it goes through ("014c0064.req"), which the mailer sends with
// the next call; the other side answers with the files.
//
// The subject holds names separated by blanks, each a name the other side
// offers (wildcards are its business); a word that begins with "!" is the
// password of the name before it. A line is the name, then " !PASSWORD" when
// there is one, then, for an update request, " +TIME": the Unix time of the
// copy held in the attach directory, so that only a newer file comes back
// (without a copy there the name is simply requested). A request file starts
// no call by itself, so the flow file of the message's flavour is made too,
// empty when there is nothing else to send.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/outbound.h"

namespace msgbase {
struct Base;
}

namespace exchange {

struct FileRequest {
  std::vector<std::string> lines;
  std::string problem;  // why it cannot go ("a password without a file name"); empty when it can
};

FileRequest fileRequest(const msgbase::Base& base, std::string_view subject, bool update);

// Adds the lines the request file does not hold yet (a run stopped before
// the message was marked sent wrote them already) and makes the flow file,
// under the destination's busy flag. The request file is readable by the
// user alone: it may hold passwords. False, with `tell` said, when it could
// not be done; what was written then is harmless, sent at the next call.
bool placeFileRequest(const OutboundPlace& place, Flavour flavour, const std::vector<std::string>& lines,
                      int busyPatienceSeconds, const std::function<void(const std::string&)>& tell);

}  // namespace exchange
