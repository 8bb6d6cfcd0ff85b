// The commands of the origin table, the friend table and the routing rules.
#include <optional>

#include "msgbase/area_table.h"
#include "msgbase/friends.h"
#include "msgbase/link_settings.h"
#include "msgbase/origins.h"
#include "msgbase/routes.h"
#include "platform/ascii_case.h"
#include "platform/numbers.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;
using platform::leadingInt16;
using platform::leadingNumber;

// Declared ahead because the table below names it, while its body stands after the table.
int addRoute(Base& base, const Arguments& a);

// "FSC-0039", "fsc0039", "0039" or "39", and the same for 48.
std::optional<uint8_t> headerStyleNamed(std::string_view word) {
  // Takes off one part after another: "fsc-0039" becomes "FSC-0039", then "-0039", "0039" and at
  // last "39". Each part may be missing, so "39" alone passes through unchanged.
  std::string w = platform::upperAscii(word);
  if (w.starts_with("FSC")) w.erase(0, 3);
  if (w.starts_with("-")) w.erase(0, 1);
  // Nothing but zeros, or nothing left at all as after a bare "FSC", names no style.
  const size_t digits = w.find_first_not_of('0');
  if (digits == std::string::npos) return std::nullopt;
  w.erase(0, digits);
  if (w == "39") return msgbase::kHeaderOrigPoint;
  if (w == "48") return msgbase::kHeaderAuxNet;
  return std::nullopt;
}

// Each entry gives the word, the synopsis, the text for the manual, the fewest and the most
// arguments, a flag and the handler. The handlers read a[0], a[1] and so on up to the fewest
// without looking at the size, so that number must not drop below what a handler reads; only
// arguments beyond it are tested for. The handlers turn words into numbers and hand them to
// msgbase, and those that come to their end return 0.
const Command kTableCommands[] = {
    {"setorigin", "NUMBER \"TEXT\"",
     "Sets origin line NUMBER (0 to 255) to TEXT, at most 58 characters; the origin line closes the echomail "
     "messages of the areas that use it.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // No range is tested here: the number goes on as it was read, and the text as it was typed.
       msgbase::setOrigin(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"listorigins", "", "Lists the origin lines in use with their numbers.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::listOrigins(base);
       return 0;
     }},
    {"setfriend", "FRIEND ZONE NET NODE POINT PACKER \"PARAMETERS\" [FLAVOUR]",
     "Defines friend FRIEND (0 to 255), a system the station exchanges mail with: its address, the packer for "
     "mail to it (at most 12 characters) and the packer's parameters (at most 39). A FLAVOUR word beginning with "
     "a capital C sends its mail crash, one beginning with a capital H holds it; other words set neither. "
     "Creates FriendNd.Vyn when missing; a number beyond the last friend fills the gap with empty entries, which "
     "are never listed. Redefining a friend clears its Areafix password and level.",
     7, 8, true, [](Base& base, const Arguments& a) {
       // The arguments stand in the order of the address: zone, net, node, point. All four are
       // required, so a system that is no point is given with 0 as the last.
       msgbase::NetAddress address{leadingInt16(a[1]), leadingInt16(a[2]), leadingInt16(a[3]), leadingInt16(a[4])};
       std::optional<std::string_view> flavour;
       // The eighth argument is optional. An empty optional tells setFriend that no flavour was
       // given, which differs from a word that sets none. The view points into the arguments,
       // which outlive the call.
       if (a.size() > 7) flavour = a[7];
       msgbase::setFriend(base, leadingNumber(a[0]), address, a[5], a[6], flavour);
       return 0;
     }},
    {"setareafix", "FRIEND PASSWORD LEVEL",
     "Lets defined friend FRIEND use the Areafix robot with PASSWORD (at most 24 characters) at LEVEL (0 to 255, "
     "0 for no access; a larger number keeps its low eight bits). The confirmation shows the password only as "
     "********. A friend that is not defined, or no friend file, is refused with exit code 2.",
     3, 3, true, [](Base& base, const Arguments& a) {
       // Only the low eight bits are kept: 255 stays 255, 256 becomes 0, which is no access, and
       // 300 becomes 44. The step through an unsigned type keeps the mask well defined for a
       // negative number too.
       msgbase::setFriendAreafix(base, leadingNumber(a[0]), a[1], uint8_t(uint64_t(leadingNumber(a[2])) & 0xFF));
       return 0;
     }},
    {"setsession", "FRIEND PASSWORD",
     "Sets the session password of defined friend FRIEND: the password of the mailer's sessions with it (binkd), "
     "at most 24 characters; \"\" clears it. Unless setpktpass and setareafixpass give them their own, it is "
     "also the packet password (its first 8 characters) and the Areafix password. A longer password, a friend "
     "that is not defined, or no friend file, is refused with exit code 2. The confirmation and the listings "
     "show the password only as ********.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // An empty password is passed on like any other, since it is the way to clear the one that
       // is set.
       msgbase::setFriendSession(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setpktpass", "FRIEND PASSWORD",
     "Sets the packet password of defined friend FRIEND, at most 8 characters: the password in the header of "
     "every packet sent to it, and the one its packets must carry to be imported (compared without regard to "
     "case). \"\" goes back to the session password, cut to 8 characters, which is also what a friend never "
     "set uses. Kept in LinkSet.Vyn beside the base, readable by its owner only. A longer password or a friend "
     "that is not defined is refused with exit code 2. The confirmation shows the password only as ********.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // An empty password is no mistake here, but the way back to the session password, so it is
       // not turned away before the call.
       msgbase::setLinkPacketPassword(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setareafixpass", "FRIEND PASSWORD",
     "Sets the password this station gives the Areafix robot of defined friend FRIEND, at most 24 characters: "
     "the subject of an Areafix request to it. \"\" goes back to the session password, which is also what a "
     "friend never set uses. Kept in LinkSet.Vyn as setpktpass does; refused and confirmed as setpktpass is.",
     2, 2, true, [](Base& base, const Arguments& a) {
       msgbase::setLinkAreafixPassword(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setpktheader", "FRIEND STYLE",
     "Sets how a point writes its address into the header of the packets to defined friend FRIEND. STYLE "
     "FSC-0039 (or 39): origNet is the point's net and origPoint its point, which every tosser that knows "
     "type-2+ packets reads, and one that does not reads as a packet from the boss's node; this is the setting "
     "of a friend never set. STYLE FSC-0048 (or 48): origNet -1 and the net in auxNet, for a boss whose tosser "
     "asks for it; some tossers refuse a packet from net -1. Kept in LinkSet.Vyn beside the base (readable by its "
     "owner only). A friend that is not defined is refused with exit code 2.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // The style is settled before anything is stored, so an unknown word leaves the link's
       // settings as they are.
       std::optional<uint8_t> style = headerStyleNamed(a[1]);
       // The dereference of `style` further down relies on usageError not returning.
       if (!style) usageError(*findCommand("setpktheader"));
       msgbase::setLinkHeaderStyle(base, leadingNumber(a[0]), *style);
       return 0;
     }},
    {"setautocreate", "on|off",
     "Whether echomail from the boss (friend 0) for a tag that has no area here makes the area, as areafix +TAG "
     "does (the first free slot, the tag as its description, exported to the boss), and is imported there; off, "
     "the setting of a new point, it goes to the bad-mail area. Echomail from any other friend for an unknown tag "
     "goes there whatever the setting. The import's summary names each area it made. Kept in LinkSet.Vyn. A boss "
     "that is not defined is refused with exit code 2.",
     1, 1, true, [](Base& base, const Arguments& a) {
       // Both words are accepted in upper or lower case, and anything else is a usage error, so a
       // mistyped "on" is not silently taken for off.
       const bool on = platform::equalIgnoringAsciiCase(a[0], "on");
       if (!on && !platform::equalIgnoringAsciiCase(a[0], "off")) usageError(*findCommand("setautocreate"));
       // The 0 is the friend number of the boss; the setting exists for no other friend, so the
       // command does not ask for one.
       msgbase::setLinkAutoCreate(base, 0, on);
       return 0;
     }},
    {"listfriends", "",
     "Lists the defined friends with their addresses, packers, Areafix levels and comments. Passwords are never "
     "shown: one that is set appears as ********. Without FriendNd.Vyn it says that no friend is defined.",
     0, 0, true, [](Base& base, const Arguments&) {
       msgbase::listFriends(base);
       return 0;
     }},
    {"listlinks", "",
     "Lists every area that has a tag with the addresses of the friends it is exported to; a linked friend "
     "without a record in FriendNd.Vyn (or no friend file at all) shows as UNKNOWN NODE.",
     0, 0, true, [](Base& base, const Arguments&) {
       msgbase::listFriendLinks(base);
       return 0;
     }},
    {"addroute", "FRIEND KIND [ZONE [NET [NODE [POINT]]]]",
     "Adds a routing rule after the others: the mail that KIND covers goes via friend FRIEND (0 to 255; it need "
     "not be defined yet). KIND is ALL (all mail), ZONE (a zone: needs ZONE), NET (needs ZONE NET), HUB (the "
     "hub's ZONE NET NODE), NODE (ZONE NET NODE) or POINT (ZONE NET NODE POINT); fields the kind does not use "
     "may be left out and are stored as 0.",
     2, 6, true, addRoute},
    {"delroute", "RULE",
     "Deletes rule RULE, counted from 0 as listroute shows them; the rules after it move down by one. A rule "
     "that does not exist is reported and nothing changes. Deleting the last rule removes Route.Vyn, and the "
     "default routing applies again.",
     1, 1, true, [](Base& base, const Arguments& a) {
       // The number counts from 0 and shifts with each deletion: to remove rules 2 and 3 one gives
       // 2 twice, or 3 first and then 2.
       msgbase::deleteRoute(base, leadingNumber(a[0]));
       return 0;
     }},
    {"listroute", "",
     "Lists the routing rules with the friend each goes via ([UNKNOWN NODE] when that friend has no record); "
     "without rules, explains the default routing for the station's role by AKA 0: a point sends everything via "
     "its boss, a host via the other hosts, a normal BBS via its host. Needs FriendNd.Vyn.",
     0, 0, true, [](Base& base, const Arguments&) {
       msgbase::listRoutes(base);
       return 0;
     }},
};

// The table can only ask for two arguments at least, because the number of address fields depends
// on the kind; the rest is tested here. NET needs two fields, so "1 NET 2 332" has 4 - 2 = 2 and
// passes, while "1 NET 2" has one and ends in the usage error. The size is made an int before the
// subtraction, so the comparison is between signed numbers.
int addRoute(Base& base, const Arguments& a) {
  std::optional<uint8_t> kind = msgbase::routeKindNamed(a[1]);
  if (!kind || int(a.size()) - 2 < msgbase::routeAddressFields(*kind)) usageError(*findCommand("addroute"));
  // Fields left out keep the 0 they start with.
  int16_t fields[4] = {};
  // The most arguments the table allows is 6, so i - 2 reaches 3 at most and stays within the four
  // fields; a larger limit there would need a larger array here. Fields beyond what the kind needs
  // are passed on as given.
  for (size_t i = 2; i < a.size(); ++i) fields[i - 2] = leadingInt16(a[i]);
  // The kind comes last in this call though it is the second word of the command, and the friend's
  // number need not belong to a defined friend yet.
  msgbase::addRoute(base, leadingNumber(a[0]), {fields[0], fields[1], fields[2], fields[3]}, *kind);
  return 0;
}

}  // namespace

// The table has static storage, so the span returned remains valid throughout the program.
std::span<const Command> tableCommands() { return kTableCommands; }

}  // namespace quorvex
