// FidoNet addresses: zone:net/node.point, four signed 16-bit numbers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fixed_text.h"

namespace msgbase {

struct NetAddress {
  int16_t zone = 0;
  int16_t net = 0;
  int16_t node = 0;
  int16_t point = 0;  // 0 for a node

  bool operator==(const NetAddress&) const = default;
};

// "zone:net/node.point", the form every listing and kludge line uses.
std::string formatAddress(const NetAddress& address);
// "zone:net/node", the node part alone, as INTL lines and routes give it.
std::string formatNodeAddress(const NetAddress& address);
// formatNodeAddress for a node, formatAddress for a point: the form of the
// MSGIDs given to outgoing mail, the peers' configuration and the exchange's
// reports.
std::string formatCompactAddress(const NetAddress& address);

// The 28-byte on-disk form of an address with its domain:
//   0  int16   zone
//   2  int16   net
//   4  int16   node
//   6  int16   point
//   8  char[20] domain, zero-terminated, at most 19 characters, may be empty
constexpr size_t kAddressEntrySize = 28;

struct AddressEntry {
  NetAddress address;
  platform::FixedText<20> domain;

  // An entry is in use when its net or node is non-zero, whatever else it holds.
  bool inUse() const { return address.net != 0 || address.node != 0; }

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const AddressEntry&) const = default;
};

}  // namespace msgbase
