#include "msgbase/net_address.h"

#include "platform/format.h"
#include "platform/le_bytes.h"

namespace msgbase {

using platform::loadI16;
using platform::storeI16;

std::string formatAddress(const NetAddress& a) {
  return platform::format("%d:%d/%d.%d", a.zone, a.net, a.node, a.point);
}

std::string formatNodeAddress(const NetAddress& a) { return platform::format("%d:%d/%d", a.zone, a.net, a.node); }

std::string formatCompactAddress(const NetAddress& a) { return a.point == 0 ? formatNodeAddress(a) : formatAddress(a); }

void AddressEntry::load(const uint8_t* p) {
  address.zone = loadI16(p + 0);
  address.net = loadI16(p + 2);
  address.node = loadI16(p + 4);
  address.point = loadI16(p + 6);
  domain.load(p + 8);
}

void AddressEntry::store(uint8_t* p) const {
  storeI16(p + 0, address.zone);
  storeI16(p + 2, address.net);
  storeI16(p + 4, address.node);
  storeI16(p + 6, address.point);
  domain.store(p + 8);
}

}  // namespace msgbase
