// Serial numbers for new MSGID lines, unique for this station across runs.
//
// Each serial is at least the current time in seconds and above every serial
// given before; the highest one reserved is kept in "MsgIdNo.Vyn" in the base
// directory (4 bytes, little-endian), written before any serial of a new block
// is handed out, so a run stopped at any point never reuses one.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/net_address.h"

namespace msgbase {
struct Base;
}

namespace exchange {

class MsgIdSerials {
 public:
  explicit MsgIdSerials(msgbase::Base& base);
  // The next serial; 0 when the reservation file cannot be written or the
  // serials are used up (a 32-bit number near its top).
  uint32_t next();

 private:
  msgbase::Base& base_;
  uint32_t next_ = 0;
  uint32_t reservedUpTo_ = 0;  // serials below it may be handed out
  uint32_t block_ = 0;         // the size of the last block reserved
};

// The MSGID value "ADDRESS SERIAL": the address with its domain unless the
// base asks for 4D MSGIDs or the address has none.
std::string msgidValue(const msgbase::Base& base, const msgbase::AddressEntry& address, uint32_t serial);

}  // namespace exchange
