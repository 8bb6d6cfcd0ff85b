/*
 * Loads the defined friends into a vector and answers lookups over it by address, by number or by
 * netmail route. The lookups scan from the front and return a pointer into the caller's vector, or
 * null, so that vector must outlive the pointer and stay unchanged while it is used. Routing tries
 * a direct friend first, then the rule file, then two fallbacks.
 */
#include "exchange/peers.h"

#include <array>

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/routes.h"
#include "platform/ascii_case.h"
#include "platform/format.h"

namespace exchange {

using msgbase::NetAddress;

std::vector<Peer> loadPeers(msgbase::Base& base) {
  std::vector<Peer> peers;
  const std::string name = msgbase::friendFileName(base);
  platform::File file = platform::File::open(name, platform::FileMode::read);
  // A table that is there but cannot be read is no table without friends:
  // the mail of every friend would be refused.
  if (!file && platform::fileExists(name)) msgbase::fatalError(base, platform::format("I cannot read %s", name.c_str()));
  if (!file) return peers;
  for (int j = 0; j < msgbase::kFriendCount; ++j) {
    auto record = msgbase::readFriend(file, j);
    if (!record) break;
    // The slot number is kept because undefined slots are skipped: with slots 0 and 2 defined,
    // friend 2 sits at index 1.
    if (record->flags & msgbase::kFriendDefined) peers.push_back({j, *record, {}});
  }
  // The loop ends alike at the end of the table and on a failed read; only this check keeps a
  // partly read list from being used.
  if (file.readFailed()) msgbase::fatalError(base, platform::format("I cannot read %s", name.c_str()));
  for (Peer& p : peers) p.link = msgbase::readLink(base, p.number);
  return peers;
}

const Peer* peerAt(const std::vector<Peer>& peers, const NetAddress& address) {
  for (const Peer& p : peers)
    if (p.record.address == address) return &p;
  return nullptr;
}

const Peer* peerNumbered(const std::vector<Peer>& peers, int number) {
  for (const Peer& p : peers)
    if (p.number == number) return &p;
  return nullptr;
}

std::string packetPassword(const Peer& peer) { return msgbase::packetPasswordOf(peer.record, peer.link); }

HeaderStyle headerStyleFor(const Peer& peer) {
  return peer.link.headerStyle == msgbase::kHeaderAuxNet ? HeaderStyle::auxNet : HeaderStyle::origPoint;
}

bool passwordsMatch(const std::string& a, const std::string& b) {
  return platform::upperAscii(a) == platform::upperAscii(b);
}

namespace {

// Compares only the fields its kind names: a net rule for 2:332 covers 2:332/104.5 too. An unknown
// kind covers nothing.
bool ruleCovers(const msgbase::RouteRule& rule, const NetAddress& to) {
  const NetAddress& r = rule.address;
  switch (rule.kind) {
    case msgbase::kRouteAll: return true;
    case msgbase::kRouteZone: return r.zone == to.zone;
    case msgbase::kRouteNet: return r.zone == to.zone && r.net == to.net;
    case msgbase::kRouteHub:  // a hub's own node; its downlinks are not known here
    case msgbase::kRouteNode: return r.zone == to.zone && r.net == to.net && r.node == to.node;
    case msgbase::kRoutePoint: return r == to;
    default: return false;
  }
}

}  // namespace

const Peer* netmailRoute(msgbase::Base& base, const std::vector<Peer>& peers, const NetAddress& to) {
  if (const Peer* direct = peerAt(peers, to)) return direct;
  platform::File rules = platform::File::open(msgbase::routeFileName(base), platform::FileMode::read);
  std::array<uint8_t, msgbase::kRouteRuleSize> bytes;
  while (rules && rules.readExact(bytes.data(), bytes.size())) {
    msgbase::RouteRule rule;
    rule.load(bytes.data());
    // A covering rule whose friend is not in the list is passed over, and later rules still get
    // their turn.
    if (ruleCovers(rule, to))
      if (const Peer* via = peerNumbered(peers, rule.friendNumber)) return via;
  }
  // Works on a copy, so the station's own address keeps its point: 2:332/104.7 looks for a friend
  // at 2:332/104.
  NetAddress main = base.node.akas[0].address;
  main.point = 0;
  if (const Peer* boss = peerAt(peers, main)) return boss;
  // Null when friend 0 is not defined either, so callers must check.
  return peerNumbered(peers, 0);
}

}  // namespace exchange
