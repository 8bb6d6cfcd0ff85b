// A network address as the user types it for a netmail: in full or in part,
// the missing parts taken from a default address, or an Internet address for
// the gateway.
#pragma once

#include <string>
#include <string_view>

#include "msgbase/net_address.h"

namespace reader {

// Longest Internet address the message keeps (an 80-byte field).
inline constexpr size_t kMaxInternetAddress = 79;

// Empties `internetAddress`, then reads `typed` (blanks around it do not count):
//   empty              returns 1, `destination` left alone;
//   ".5"               the default address with point 5;
//   "9:9/5.2", "9/5",  the parts given, the zone and the net missing before
//   "100", "100.3"     them from the default, the point 0 unless given;
//   anything else      (a name, a mail address) the Internet address, the
//                      destination left as it was.
// Returns 0 in every case but the empty text.
int parseAddress(std::string_view typed, const msgbase::NetAddress& defaults, msgbase::NetAddress& destination,
                 std::string& internetAddress);

}  // namespace reader
