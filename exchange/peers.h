// The friends the station exchanges mail with, as the mail exchange sees
// them: their addresses, packet passwords and packers, and the friend that
// netmail for an address goes through.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "exchange/packet.h"
#include "msgbase/friends.h"
#include "msgbase/link_settings.h"

namespace exchange {

struct Peer {
  int number = 0;
  msgbase::FriendRecord record;
  msgbase::LinkRecord link;  // its settings of "LinkSet.Vyn"
};

// The defined friends of "FriendNd.Vyn", in number order (none when missing),
// each with its link settings.
std::vector<Peer> loadPeers(msgbase::Base& base);

// The friend with exactly this address.
const Peer* peerAt(const std::vector<Peer>& peers, const msgbase::NetAddress& address);
const Peer* peerNumbered(const std::vector<Peer>& peers, int number);

// The packet password of a friend: its own, else its session password, cut to
// the eight characters a packet holds.
std::string packetPassword(const Peer& peer);

// How the point's address goes into the header of a packet to the friend.
HeaderStyle headerStyleFor(const Peer& peer);

// Packet passwords compare without regard to case, as the peers do.
bool passwordsMatch(const std::string& a, const std::string& b);

// The friend that netmail for `to` is sent to: the friend itself; else the
// first routing rule that covers the address; else the boss (the friend with
// the node address of a point's main address), else friend 0.
const Peer* netmailRoute(msgbase::Base& base, const std::vector<Peer>& peers, const msgbase::NetAddress& to);

}  // namespace exchange
