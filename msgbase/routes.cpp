/*
 * Adds, deletes and lists fixed-size rules in one file, where a rule is known only by its
 * position. Adding appends in place; deleting reads all rules into memory, writes the remaining
 * ones to a second file and renames that over the first. Listing looks up each rule's friend in
 * the friend file, or explains the default routing when the rule file cannot be opened. No rules
 * are kept in memory between calls, so each call works from the files as they are then.
 */
#include "msgbase/routes.h"


#include <array>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/friends.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/record_file.h"
#include "platform/le_bytes.h"

namespace msgbase {

using platform::File;
using platform::FileMode;

namespace {

// Ties a kind's command word to its stored byte and to the number of leading address fields it
// uses; the lookups by word and by kind both walk this one table.
struct KindName {
  const char* word;
  uint8_t kind;
  int addressFields;
};
constexpr KindName kKindNames[] = {
    {"ALL", kRouteAll, 0},   {"ZONE", kRouteZone, 1}, {"NET", kRouteNet, 2},
    {"HUB", kRouteHub, 3},   {"NODE", kRouteNode, 3}, {"POINT", kRoutePoint, 4},
};

std::string cannotCreate(const std::string& name) {
  return platform::format("Cannot create routing file %s", name.c_str());
}

// Reads every whole rule of an open rule file.
std::vector<RouteRule> readRules(File& file) {
  std::vector<RouteRule> rules;
  // A tail shorter than one rule ends the loop just as the end of the file does, and so does a
  // read error; a caller that must tell them apart asks readFailed() afterwards.
  std::array<uint8_t, kRouteRuleSize> bytes;
  while (file.readExact(bytes.data(), bytes.size())) rules.emplace_back().load(bytes.data());
  return rules;
}

// The point number is tested before the node number, because a point under node 0 is still a point
// and not a host.
void explainDefaultRouting(Base& base, File& friends) {
  const NetAddress& self = base.node.akas[0].address;
  std::fprintf(base.out, "No special route is specified.\nConsidering your role of ");
  if (self.point != 0) {
    std::fprintf(base.out, "point, all your mail will be routed via your boss\n");
    for (int j = 0;; ++j) {
      std::optional<FriendRecord> record = readFriend(friends, j);
      if (!record) break;
      const NetAddress& a = record->address;
      // The boss is the station's own address with point 0: for 2:331/10.5 that is the friend
      // 2:331/10.0. The first match ends the search.
      if (a.zone == self.zone && a.net == self.net && a.node == self.node && a.point == 0) {
        std::fprintf(base.out, "%s.0, friend#%d", formatNodeAddress(a).c_str(), j);
        return;
      }
    }
    std::fprintf(base.out, "but your boss isn't between your friends! set it, or choose a special route!\n\a");
  } else if (self.node == 0) {
    std::fprintf(base.out,
                 "host, all mail for your subnodes will be sent\n"
                 "directly; mail for other nets will be routed via their hosts.\n");
    std::fprintf(base.out, "Be sure that all them are between your friends\n");
  } else {
    std::fprintf(base.out,
                 "normal BBS, all mail for your points will be\n"
                 "held, and all other mail will be routed via your host.\n");
    std::fprintf(base.out, "Be sure that your host and your points are between your friends!\n");
  }
}

// A rule holds only its friend's number, so the address shown is the one that friend has now. A
// number without a friend record is still listed, as UNKNOWN NODE.
void listRule(Base& base, int k, const RouteRule& rule, File& friends) {
  std::optional<FriendRecord> via = readFriend(friends, rule.friendNumber);
  std::string viaAddress = via ? formatAddress(via->address) : "UNKNOWN NODE";
  std::fprintf(base.out, "%5d ROUTE VIA %d [%s] ", k, rule.friendNumber, viaAddress.c_str());
  const NetAddress& a = rule.address;
  switch (rule.kind) {
    case kRouteAll: std::fprintf(base.out, "ALL\n"); break;
    case kRouteZone: std::fprintf(base.out, "ZONE %d\n", a.zone); break;
    case kRouteNet: std::fprintf(base.out, "NET %d:%d\n", a.zone, a.net); break;
    case kRouteHub: std::fprintf(base.out, "HUB %s\n", formatNodeAddress(a).c_str()); break;
    case kRouteNode: std::fprintf(base.out, "NODE %s\n", formatNodeAddress(a).c_str()); break;
    case kRoutePoint: std::fprintf(base.out, "POINT %s\n", formatAddress(a).c_str()); break;
    // A kind outside the table still gets its line, so its number can be seen and given to
    // deleteRoute.
    default: std::fprintf(base.out, "??????????????????\n"); break;
  }
}

}  // namespace

// Needs kRouteRuleSize readable bytes. The offsets must match those in store, since deleteRoute
// passes every remaining rule through both.
void RouteRule::load(const uint8_t* p) {
  kind = p[0];
  friendNumber = p[1];
  address = {platform::loadI16(p + 2), platform::loadI16(p + 4), platform::loadI16(p + 6), platform::loadI16(p + 8)};
}

void RouteRule::store(uint8_t* p) const {
  p[0] = kind;
  p[1] = friendNumber;
  platform::storeI16(p + 2, address.zone);
  platform::storeI16(p + 4, address.net);
  platform::storeI16(p + 6, address.node);
  platform::storeI16(p + 8, address.point);
}

std::optional<uint8_t> routeKindNamed(std::string_view word) {
  for (const KindName& name : kKindNames)
    if (platform::equalIgnoringAsciiCase(word, name.word))
      return name.kind;
  return std::nullopt;
}

int routeAddressFields(uint8_t kind) {
  for (const KindName& name : kKindNames)
    if (name.kind == kind) return name.addressFields;
  // An unlisted kind counts as using the full address: zone, net, node and point.
  return 4;
}

std::string routeFileName(const Base& base) { return baseFile(base, "Route.Vyn"); }
std::string routeCopyName(const Base& base) { return baseFile(base, "Route.Vy2"); }

void addRoute(Base& base, int64_t friendNumber, const NetAddress& address, uint8_t kind) {
  // Must come before the narrowing to uint8_t below, which would turn 256 into friend 0.
  if (friendNumber < 0 || friendNumber >= kFriendCount) fatalError(base, "Not a valid friend number");
  std::string name = routeFileName(base);
  File file = File::open(name, FileMode::update);
  // Creation is tried only when no file exists, so a rule file that merely failed to open is not
  // replaced by a new one.
  if (!file && !platform::fileExists(name)) file = File::open(name, FileMode::createUpdate);
  if (!file) fatalError(base, cannotCreate(name));
  RouteRule rule{kind, uint8_t(friendNumber), address};
  std::array<uint8_t, kRouteRuleSize> bytes;
  rule.store(bytes.data());
  // The close counts as part of the write: the rule is confirmed only when both succeed.
  if (!platform::appendRecords(file, kRouteRuleSize, bytes) || !file.close()) fatalError(base, cannotCreate(name));
  std::fprintf(base.out, "Rule added.\n");
}

// With rules 0 to 3 and n = 1, the copy receives rules 0, 2 and 3, which then become 0, 1 and 2.
void deleteRoute(Base& base, int64_t n) {
  std::string name = routeFileName(base);
  std::string copyName = routeCopyName(base);
  File rules = File::open(name, FileMode::read);
  if (!rules) fatalError(base, "No route rule exist!");
  File copy = File::open(copyName, FileMode::create);
  if (!copy) fatalError(base, cannotCreate(copyName));

  std::vector<RouteRule> all = readRules(rules);
  // After a read error the list holds only the rules before it; going on would replace the file
  // with that shortened list.
  if (rules.readFailed()) {
    copy.close();
    platform::removeFile(copyName);
    fatalError(base, platform::format("I cannot read %s", name.c_str()));
  }
  bool copied = true;
  for (size_t k = 0; k < all.size(); ++k) {
    // A number outside the list matches nothing here; the full copy this makes is discarded below.
    if (int64_t(k) == n) continue;
    std::array<uint8_t, kRouteRuleSize> bytes;
    all[k].store(bytes.data());
    copied = copied && copy.write(bytes.data(), bytes.size());
  }
  // Closed before the file is removed or renamed over, which some systems refuse while it is open.
  rules.close();
  // close() stands on the left so that it runs even when a write has already failed.
  copied = copy.close() && copied;

  if (n < 0 || n >= int64_t(all.size())) {
    std::fprintf(base.out, "Rule#%lld does not exist - run QUORVEX LISTROUTE\n", (long long)n);
    platform::removeFile(copyName);
    return;
  }
  // The rule file is replaced only by a complete copy, so a failure leaves
  // every rule in place.
  if (!copied) {
    platform::removeFile(copyName);
    fatalError(base, cannotCreate(copyName));
  }
  // The number is known to be in range here, so a single rule is the one being deleted. The file
  // is removed instead of left empty, because listRoutes explains the default routing only when it
  // cannot open one. The copy goes first: if that fails, the rule file is still there.
  if (all.size() == 1) {
    for (const std::string& file : {copyName, name})
      if (!platform::removeFile(file)) fatalError(base, platform::format("I cannot remove %s", file.c_str()));
    std::fprintf(base.out, "No more route defined\n");
    return;
  }
  // Renaming over the old file replaces it in one step: at no moment is there
  // no rule file.
  if (!platform::renameFile(copyName, name)) {
    platform::removeFile(copyName);
    fatalError(base, cannotCreate(name));
  }
  std::fprintf(base.out, "OK: rule deleted - other rules may have been renumbered\n");
}

void listRoutes(Base& base) {
  File friends = File::open(friendFileName(base), FileMode::read);
  if (!friends) fatalError(base, "Route hasn't any sense without friends! Please run QUORVEX SETFRIEND");
  File rules = File::open(routeFileName(base), FileMode::read);
  // Without a rule file the friends are still needed, to look for a point's boss.
  if (!rules) {
    explainDefaultRouting(base, friends);
    return;
  }
  std::vector<RouteRule> all = readRules(rules);
  for (size_t k = 0; k < all.size(); ++k) listRule(base, int(k), all[k], friends);
}

}  // namespace msgbase
