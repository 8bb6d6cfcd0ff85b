/*
 * Accepts a packet only when both the domain and the destination address in its header fit this
 * station.
 */
#include "exchange/packet_address.h"

#include "exchange/import_message.h"
#include "msgbase/base.h"
#include "platform/ascii_case.h"

namespace exchange {

namespace {

bool domainIsOurs(const msgbase::Base& base, const std::string& domain) {
  // Headers other than type 2.2 carry no domain and pass here, leaving the decision to the
  // address.
  if (domain.empty()) return true;
  for (const msgbase::AddressEntry& aka : base.node.akas) {
    if (!aka.inUse()) continue;
    const std::string ours = aka.domain.str();
    // Our name is cut to 8 characters because the header field holds no more.
    if (ours.empty() || platform::upperAscii(domain) == platform::upperAscii(ours.substr(0, kPacketDomainSize)))
      return true;
  }
  return false;
}

}  // namespace

bool packetIsForUs(const msgbase::Base& base, const PacketHeader& header) {
  return domainIsOurs(base, header.destDomain) && isOurAddress(base, header.dest);
}

}  // namespace exchange
