// The commands that make the base and change the node configuration and the
// areas, and the listings of both.

#include <optional>

#include "msgbase/area_commands.h"
#include "msgbase/base_creation.h"
#include "msgbase/config_commands.h"
#include "msgbase/listings.h"
#include "platform/ascii_case.h"
#include "platform/numbers.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;
using platform::leadingInt16;
using platform::leadingNumber;

// Keeps the low 8 bits of the number: 300 becomes 44 and -1 becomes 255. The detour through
// uint64_t gives negative numbers a defined bit pattern before the mask.
uint8_t lowByte(const std::string& word) { return uint8_t(uint64_t(leadingNumber(word)) & 0xFF); }

// Reads four words in a row, zone, net, node and point, without a bounds test. The caller's row
// must demand enough arguments: setnode starts at 1 and asks for at least 5, so index 4 exists.
msgbase::NetAddress addressAt(const Arguments& a, size_t first) {
  return {leadingInt16(a[first]), leadingInt16(a[first + 1]), leadingInt16(a[first + 2]), leadingInt16(a[first + 3])};
}

// The same for three words, as a gateway has no point. setuucp calls it at 0 and at 3 and takes
// exactly 6 arguments.
msgbase::GatewayAddress gatewayAt(const Arguments& a, size_t first) {
  return {leadingInt16(a[first]), leadingInt16(a[first + 1]), leadingInt16(a[first + 2])};
}

// An optional last argument; an empty word is the same as none.
std::optional<std::string_view> optionalAt(const Arguments& a, size_t i) {
  // The index is tested before the word, so an argument left out is never read. The view returned
  // below points into the argument list, which runCommandLine keeps until the command has
  // returned.
  if (i >= a.size() || a[i].empty()) return std::nullopt;
  return a[i];
}

// Returns a reference, so the empty stand-by must be static: a temporary would be gone before the
// caller used it. Unlike optionalAt, it makes a missing word and an empty one look the same, as an
// empty string.
const std::string& parametersAt(const Arguments& a, size_t i) {
  static const std::string none;
  return i < a.size() ? a[i] : none;
}

// Declared ahead because the table below takes their addresses, while their bodies follow it.
int create(Base& base, const Arguments& a);
int listAreas(Base& base, const Arguments& a);

// A macro and not a constant, because the compiler joins only adjacent string literals. The text
// begins with a space, as it continues the sentence in front of it. The full rules are printed at
// setinbound; the other directory commands refer to them there.
#define DIRECTORY_RULES                                                                                  \
  " DIR is stored in upper case, with slashes turned into backslashes and a backslash at the end, in at " \
  "most 63 characters; wildcards (? and *) are refused with exit code 2. A directory that does not exist " \
  "(a bare drive such as C: always counts as existing) draws a warning and is stored all the same. An "   \
  "empty DIR (\"\") clears the setting."

// The fields follow the order of Command: word, synopsis, effect, least and most arguments,
// opensBase, run. changesTables is left out here, since commandTable() sets it to true in its
// copies of this whole group, listings included. runCommandLine checks the number of arguments
// before it calls run, so a function may index the required words directly, but must reach
// optional ones through optionalAt or parametersAt. The lambdas capture nothing, which lets them
// convert to the plain function pointer.
const Command kConfigurationCommands[] = {
    {"set", "DIR LOGFILE SIZE",
     "Makes a new, empty message base. Writes NodeInfo.Cfg in the current directory with the settings of a new "
     "base: base directory DIR, log file LOGFILE (at most 63 characters, level 3, FroDo style), packer PKARC.COM "
     "-a, tearline \"and nothing else\", MSGID with 4 dimensions, FrontDoor attaches, temporary directory from "
     "TMP or TEMP, no addresses, users or gateway. Then creates anew in DIR, which must exist, BaseDesc.Vyn, "
     "Origins.Vyn (origins 0 to 2 filled), DestPtr.Vyn, FriendNd.Vyn and LastRead.Vyn; existing tables there "
     "are replaced, message files are left alone. SIZE is TINY (64 areas), SMALL (256), MEDIUM (1024), LARGE "
     "(4096) or EXTRA-LARGE (32768); its first letter is enough, and X also means EXTRA-LARGE. An unknown SIZE "
     "ends with exit code 1, a base file that cannot be created with exit code 2. DIR as for setinbound; an "
     "empty DIR (\"\") keeps the base in the current directory.",
     3, 3, false, [](Base& base, const Arguments& a) {
       // With opensBase false this runs on a fresh Base, without the tables' lock and without a
       // log, because there may be no configuration to read yet.
       msgbase::createBase(base, a[0], a[1], a[2]);
       return 0;
     }},
    {"setnode", "INDEX ZONE NET NODE POINT [DOMAIN]",
     "Sets address (AKA) INDEX, 0 to 9, of the station: zone, net, node, point (0 for a node) and the domain, "
     "at most 19 characters. AKA 0 is the main address. An address with net and node 0 is unused.",
     5, 6, true, [](Base& base, const Arguments& a) {
       // "setnode 0 2 332 100 7" makes AKA 0 the address 2:332/100.7. Without a sixth word setAka
       // receives an empty domain, so it cannot tell a domain left out from one given as "".
       msgbase::setAka(base, leadingNumber(a[0]), addressAt(a, 1), optionalAt(a, 5).value_or(""));
       return 0;
     }},
    {"setuser", "INDEX NAME",
     "Sets the name of user INDEX, 0 to 7, at most 34 characters; user 0 owns the station. The name NULL (any "
     "case) empties the slot.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // The name must arrive as a single word, so a name with a space needs quotes on the command
       // line; otherwise the limit of 2 arguments refuses it. The word NULL is passed on as typed.
       msgbase::setUser(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setfake", "NET", "Sets the fake net number of the point; 0 means none.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setFakeNet(base, leadingInt16(a[0]));
       return 0;
     }},
    {"setinbound", "DIR", "Sets the inbound directory of the mail processor." DIRECTORY_RULES, 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setInboundDir(base, a[0]);
       return 0;
     }},
    {"setoutbound", "DIR", "Sets the outbound directory; DIR as for setinbound.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setOutboundDir(base, a[0]);
       return 0;
     }},
    {"setpackerdir", "DIR", "Sets the directory of the packing programs; DIR as for setinbound.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setPackerDir(base, a[0]);
       return 0;
     }},
    {"settempdir", "DIR", "Sets the temporary directory; DIR as for setinbound.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setTempDir(base, a[0]);
       return 0;
     }},
    {"movebase", "DIR",
     "Makes DIR the base directory, after a reminder that the base files must be moved there by hand: nothing "
     "is moved. DIR as for setinbound.",
     1, 1, true, [](Base& base, const Arguments& a) {
       msgbase::moveBase(base, a[0]);
       return 0;
     }},
    {"setattaches", "DIR [MAILER [PACKING]]",
     "Sets the directory for file attaches and, with MAILER, the attach convention by its first letter: B or T "
     "Binkley/TrapDoor (static packing), D or F FrontDoor/D'Bridge (dynamic packing), P Vyn! (static packing). "
     "PACKING, when given, chooses by its first letter D dynamic or P static packing. Other letters are refused "
     "(exit code 1). DIR as for setinbound. A bare file name in the subject of a file attach is looked for in "
     "this directory, and files that arrive from the boss are put there; without one it is the subdirectory "
     "attach of the point's directory.",
     1, 3, true, [](Base& base, const Arguments& a) {
       // The two choices are handed over as optionals, so that one left out differs from any
       // letter. An empty word counts as left out: DIR "" D passes no mailer, but D for the
       // packing.
       msgbase::setAttaches(base, a[0], optionalAt(a, 1), optionalAt(a, 2));
       return 0;
     }},
    {"setpacker", "PROGRAM [PARAMETERS]",
     "Sets the mail packer: a program name with .EXE or .COM and no path, at most 12 characters, stored in "
     "upper case, and its parameters, at most 39 characters (refusals: exit code 2).",
     1, 2, true, [](Base& base, const Arguments& a) {
       // All parameters travel in one word, so several of them need quotes around the whole. With
       // the program alone, setPacker receives an empty string, the same as for "".
       msgbase::setPacker(base, a[0], parametersAt(a, 1));
       return 0;
     }},
    {"setauxprogram", "PROGRAM [PARAMETERS]", "Sets the second program of the mail processor, as setpacker does.",
     1, 2, true, [](Base& base, const Arguments& a) {
       msgbase::setAuxProgram(base, a[0], parametersAt(a, 1));
       return 0;
     }},
    {"settearline", "TEXT", "Sets the tearline text, at most 19 characters; \"\" restores the standard tearline.",
     1, 1, true, [](Base& base, const Arguments& a) {
       msgbase::setTearline(base, a[0]);
       return 0;
     }},
    {"setghostwriter", "NAME",
     "Sets the name, at most 34 characters, of the messages the mail processor writes itself; \"\" restores "
     "\"Quorvex GhostWriter\".",
     1, 1, true, [](Base& base, const Arguments& a) {
       msgbase::setGhostwriter(base, a[0]);
       return 0;
     }},
    {"setlogfile", "PATH", "Sets the log file, at most 63 characters; \"\" means no log.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setLogFile(base, a[0]);
       return 0;
     }},
    {"setloglevel", "LEVEL", "Sets the log level: lines of a level up to LEVEL are logged.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       // The byte is read again as a signed number: 3 stays 3, 127 is the highest level, and 200
       // turns into -56.
       msgbase::setLogLevel(base, int8_t(lowByte(a[0])));
       return 0;
     }},
    {"setlogstyle", "STYLE", "Sets the log style: 0 Bink/Opus, any other number FroDo/D'B.", 1, 1, true,
     [](Base& base, const Arguments& a) {
       msgbase::setLogStyle(base, lowByte(a[0]));
       return 0;
     }},
    {"setreceipt", "FILE",
     "Sets the file used for return receipts, at most 63 characters, stored in upper case; a warning when it "
     "does not exist. NULL (any case) means none.",
     1, 1, true, [](Base& base, const Arguments& a) {
       msgbase::setReceiptFile(base, a[0]);
       return 0;
     }},
    {"setuucp", "OUTZONE OUTNET OUTNODE INZONE INNET INNODE",
     "Defines the UUCP gateways for outgoing and incoming Internet mail; the ghostwriter is then no longer used "
     "for Internet mail.",
     6, 6, true, [](Base& base, const Arguments& a) {
       // Words 0 to 2 are the gateway for outgoing mail and words 3 to 5 the one for incoming
       // mail; both are always set together.
       msgbase::setUucpGateway(base, gatewayAt(a, 0), gatewayAt(a, 3));
       return 0;
     }},
    {"set4dmsgid", "", "Writes MSGID control lines with 4 dimensions (the setting of a new base).", 0, 0, true,
     [](Base& base, const Arguments&) {
       // This command and reset5dmsgid write the same flag, true for 4 dimensions and false for 5,
       // so the last one run holds.
       msgbase::setMsgid4d(base, true);
       return 0;
     }},
    {"reset5dmsgid", "", "Writes MSGID control lines with 5 dimensions.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setMsgid4d(base, false);
       return 0;
     }},
    {"setnoreply", "", "Puts no REPLY control line into replies.", 0, 0, true,
     [](Base& base, const Arguments&) {
       // The flag says whether the REPLY line is written, so the command with "no" in its word
       // passes false.
       msgbase::setReplyKludge(base, false);
       return 0;
     }},
    {"setreply", "", "Puts a REPLY control line into replies (the setting of a new base).", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setReplyKludge(base, true);
       return 0;
     }},
    {"remove4d", "", "Makes the mail processor remove 4D address information.", 0, 0, true,
     [](Base& base, const Arguments&) {
       // Here true means remove; keep4d passes false to the same setting.
       msgbase::setRemove4dInfo(base, true);
       return 0;
     }},
    {"keep4d", "", "Keeps 4D address information.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setRemove4dInfo(base, false);
       return 0;
     }},
    {"killrequests", "", "Makes the mail processor remove robot requests.", 0, 0, true,
     [](Base& base, const Arguments&) {
       // Four commands share this function. The flag only says remove or keep, so the word is what
       // tells requests from answers. It is a literal of its own, not taken from the row, and has
       // to be chosen with care when a row is copied.
       msgbase::setRemoveRobotMail(base, "killrequests", true);
       return 0;
     }},
    {"killanswers", "", "Makes the mail processor remove robot answers.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setRemoveRobotMail(base, "killanswers", true);
       return 0;
     }},
    {"keeprequests", "", "Keeps robot requests.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setRemoveRobotMail(base, "keeprequests", false);
       return 0;
     }},
    {"keepanswers", "", "Keeps robot answers.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::setRemoveRobotMail(base, "keepanswers", false);
       return 0;
     }},
    {"create", "AREA \"DESCRIPTION\" TAG MAXMSGS MAXDAYS [ORIGIN]",
     "Defines area AREA (0 to the last area of the base): its description (at most 39 characters), its tag (at "
     "most 29, stored in upper case; a tag beginning with # makes a netmail or local area, #NETMAIL the netmail "
     "area), how many messages and how many days it keeps, address AKA 0, and for an echomail area origin line "
     "number ORIGIN when one is given (an empty ORIGIN is the same as none). Notes, levels and friend links of "
     "the slot are kept. An empty description or tag is a usage error.",
     5, 6, true, create},
    {"setdesc", "AREA \"DESCRIPTION\"",
     "Sets the description of an area, at most 39 characters; an area without a description does not exist for "
     "the message commands.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // An empty description is passed on here, where create refuses it: this is how an area is
       // taken out of sight of the message commands.
       msgbase::setAreaDescription(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"settag", "AREA TAG",
     "Sets the tag of an area, at most 29 characters, in upper case; an empty tag leaves the slot undefined.", 2, 2,
     true, [](Base& base, const Arguments& a) {
       // Like setdesc, this lets an empty word through, which leaves the slot undefined.
       msgbase::setAreaTag(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setlimits", "AREA MAXMSGS MAXDAYS", "Sets how many messages and how many days an area keeps.", 3, 3, true,
     [](Base& base, const Arguments& a) {
       // The area number is read with leadingNumber, but both limits with leadingInt16, as in
       // create.
       msgbase::setAreaLimits(base, leadingNumber(a[0]), leadingInt16(a[1]), leadingInt16(a[2]));
       return 0;
     }},
    {"setnotes", "AREA \"NOTES\"",
     "Sets the notes of an area, at most 79 characters; \"SV:\" followed by a file name there names the "
     "reader's default export file.",
     2, 2, true, [](Base& base, const Arguments& a) {
       msgbase::setAreaNotes(base, leadingNumber(a[0]), a[1]);
       return 0;
     }},
    {"setaka", "AREA INDEX", "Makes address (AKA) INDEX, 0 to 9, the station's address in an area.", 2, 2, true,
     [](Base& base, const Arguments& a) {
       // The second number is an index into the station's addresses, the one that setnode fills,
       // and not an address itself.
       msgbase::setAreaAddress(base, leadingNumber(a[0]), leadingNumber(a[1]));
       return 0;
     }},
    {"setlevel", "AREA LEVEL", "Sets the access level for reading and writing an area (0 to 255).", 2, 2, true,
     [](Base& base, const Arguments& a) {
       msgbase::setAreaLevel(base, leadingNumber(a[0]), lowByte(a[1]));
       return 0;
     }},
    {"setareaorigin", "AREA ORIGIN",
     "Makes origin line ORIGIN (0 to 255) the origin of a defined echomail area; netmail and local areas have "
     "none.",
     2, 2, true, [](Base& base, const Arguments& a) {
       // The origin number is handed over whole, not cut to its low byte as the level in setlevel
       // is, so setAreaOrigin sees a number above 255 as it was typed.
       msgbase::setAreaOrigin(base, leadingNumber(a[0]), leadingNumber(a[1]));
       return 0;
     }},
    {"setexport", "AREA FRIEND", "Exports an area to friend FRIEND (0 to 255): links the friend to the area.", 2, 2,
     true, [](Base& base, const Arguments& a) {
       // Area first, friend second, the same order as in unsetexport; both are plain numbers, so
       // the compiler would not notice a swap.
       msgbase::linkFriend(base, leadingNumber(a[0]), leadingNumber(a[1]));
       return 0;
     }},
    {"unsetexport", "AREA FRIEND", "Stops exporting an area to friend FRIEND: unlinks the friend from the area.", 2,
     2, true, [](Base& base, const Arguments& a) {
       msgbase::unlinkFriend(base, leadingNumber(a[0]), leadingNumber(a[1]));
       return 0;
     }},
    {"listareas", "[DETAILS]",
     "Lists the areas that have a description, with their tags; with the word DETAILS also their limits, origin, "
     "address, levels and notes.",
     0, 1, true, listAreas},
    {"listdirs", "",
     "Lists the base directory and size, the mail processor's directories and programs, the log, the formatting "
     "options, the ghostwriter and the receipt file.",
     0, 0, true, [](Base& base, const Arguments&) {
       // Listings also need the base open, which opensBase has seen to; they print from it and
       // return 0.
       msgbase::listDirectories(base);
       return 0;
     }},
    {"listakas", "", "Lists the station's addresses, the fake net and the UUCP gateway.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::listAddresses(base);
       return 0;
     }},
    {"listusers", "", "Lists the user names.", 0, 0, true,
     [](Base& base, const Arguments&) {
       msgbase::listUsers(base);
       return 0;
     }},
};

#undef DIRECTORY_RULES

// The row guarantees words 0 to 4, but an empty word counts as an argument too, so description and
// tag are tested here, before anything is changed. The name given to findCommand must be that of a
// row in the table, since an unknown word yields nullptr, which is dereferenced here.
int create(Base& base, const Arguments& a) {
  if (a[1].empty() || a[2].empty()) usageError(*findCommand("create"));
  msgbase::NewArea area{a[1], a[2], leadingInt16(a[3]), leadingInt16(a[4]), std::nullopt};
  // The origin stays unset unless a sixth word with content is there. 0 is a valid origin line, so
  // it could not stand for none: "create 12 Chat IT.CHAT 500 30" defines area 12 without an
  // origin, and the same line with a 0 behind it asks for origin 0.
  if (optionalAt(a, 5)) area.origin = leadingNumber(a[5]);
  msgbase::createArea(base, leadingNumber(a[0]), area);
  return 0;
}

int listAreas(Base& base, const Arguments& a) {
  // Any argument at all counts as a request for details and must then be that word, in any case.
  // An empty word is therefore a usage error here, and not the same as none as it is with
  // optionalAt.
  bool details = !a.empty();
  if (details && !platform::equalIgnoringAsciiCase(a[0], "details")) usageError(*findCommand("listareas"));
  msgbase::listAreas(base, details);
  return 0;
}

}  // namespace

// The span refers to the static table; commandTable() copies its rows and marks the copies, so the
// rows here stay unchanged.
std::span<const Command> configurationCommands() { return kConfigurationCommands; }

}  // namespace quorvex
