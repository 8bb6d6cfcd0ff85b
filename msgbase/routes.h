// The routing rules, "Route.Vyn" in the base directory: which friend the mail
// for a zone, net, hub, node or point goes through. A sequence of 10-byte
// rules in the order they were added, no header; rule k is at offset 10 * k and
// a rule's number is its position, so deleting a rule renumbers those after it.
// No file means no rule. "Route.Vy2" is the temporary copy made while a rule is
// deleted.
//
//  off  size  field
//    0     1  kind     uint8, kRoute... below
//    1     1  friend   uint8, the friend the mail is routed via
//    2     8  address  zone, net, node, point (int16 each), as far as the kind uses them
//
// Which rule outgoing mail takes is decided by the mail processor; the library
// stores, shows and explains the rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/net_address.h"

namespace msgbase {

struct Base;

constexpr size_t kRouteRuleSize = 10;

// Rule kinds and the address fields they use (kind 2 has no meaning).
constexpr uint8_t kRouteAll = 0;    // none
constexpr uint8_t kRouteZone = 1;   // zone
constexpr uint8_t kRouteNet = 3;    // zone, net
constexpr uint8_t kRouteHub = 4;    // zone, net, node of the hub
constexpr uint8_t kRouteNode = 5;   // zone, net, node
constexpr uint8_t kRoutePoint = 6;  // zone, net, node, point

struct RouteRule {
  uint8_t kind = kRouteAll;
  uint8_t friendNumber = 0;
  NetAddress address;

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const RouteRule&) const = default;
};

// The kind named by a word (ALL, ZONE, NET, HUB, NODE, POINT, without regard
// to case), or nothing.
std::optional<uint8_t> routeKindNamed(std::string_view word);
// How many address fields a kind uses.
int routeAddressFields(uint8_t kind);

// The DOS names baseDir + "Route.Vyn" and baseDir + "Route.Vy2".
std::string routeFileName(const Base& base);
std::string routeCopyName(const Base& base);

// Appends a rule and confirms "Rule added.". The friend number must be 0 to 255
// (fatal otherwise); the friend need not be defined yet and the kind is not
// checked. A file that can be neither opened nor created is fatal.
void addRoute(Base& base, int64_t friendNumber, const NetAddress& address, uint8_t kind);

// Deletes rule n through the copy "Route.Vy2". A rule that does not exist is
// reported on standard output and nothing changes; no rule file is fatal.
void deleteRoute(Base& base, int64_t n);

// The rules in number order, or, without rules, how mail is routed by default
// for the station's role (point, host or normal BBS by AKA 0). Without a friend
// file the listing is fatal.
void listRoutes(Base& base);

}  // namespace msgbase
