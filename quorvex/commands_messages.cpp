// The commands that store messages, change their status and attribute flags,
// and set and show the last-read pointers.
#include "exchange/import_message.h"
#include "exchange/new_area.h"
#include "msgbase/area_table.h"
#include "msgbase/link_settings.h"
#include "msgbase/log.h"
#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "msgbase/net_address.h"
#include "msgbase/node_config.h"
#include "msgbase/pointers.h"
#include "msgbase/record_append.h"
#include "msgbase/record_encoding.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/locale_charset.h"
#include "platform/numbers.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"

namespace quorvex {
namespace {

using msgbase::Base;
using platform::format;
using platform::leadingInt16;
using platform::ProgramExit;

// One attribute flag: the word typed for it, its bit in the message's attributes, and whether post
// and replace accept it. setattr and clearattr take the whole table.
struct AttributeWord {
  const char* word;
  uint16_t mask;
  bool onNewMessages;  // sent and orphan describe what became of a message, not a wish
};

// The attribute flags by name. Received and locked are kept in step with the
// index record by their own commands, so they are not among them.
constexpr AttributeWord kAttributeWords[] = {
    {"private", msgbase::kAttrPrivate, true},
    {"crash", msgbase::kAttrCrash, true},
    {"sent", msgbase::kAttrSent, false},
    {"fileattach", msgbase::kAttrFileAttached, true},
    {"intransit", msgbase::kAttrInTransit, true},
    {"orphan", msgbase::kAttrOrphan, false},
    {"kill", msgbase::kAttrKillSent, true},
    {"local", msgbase::kAttrLocal, true},
    {"hold", msgbase::kAttrHold, true},
    {"filerequest", msgbase::kAttrFileRequest, true},
    {"rrq", msgbase::kAttrReturnReceiptRequest, true},
    {"isrr", msgbase::kAttrIsReturnReceipt, true},
    {"audit", msgbase::kAttrAuditRequest, true},
    {"updaterequest", msgbase::kAttrFileUpdateRequest, true},
};

// Builds the list shown by the refusal in attributeMask, in table order and by the same test as
// the lookup there, so that a word is named exactly when it would be accepted. With onNewMessages
// set, sent and orphan are left out.
std::string wordList(bool onNewMessages) {
  std::string list;
  for (const AttributeWord& a : kAttributeWords)
    if (a.onNewMessages || !onNewMessages) list += std::string(list.empty() ? "" : " ") + a.word;
  return list;
}

// The mask of the attribute words from a[first] on; an unknown word is refused
// by name before anything is changed.
uint16_t attributeMask(const char* command, const Arguments& a, size_t first, bool onNewMessages) {
  uint16_t mask = 0;
  for (size_t i = first; i < a.size(); ++i) {
    const AttributeWord* found = nullptr;
    for (const AttributeWord& word : kAttributeWords)
      if ((word.onNewMessages || !onNewMessages) && platform::equalIgnoringAsciiCase(a[i], word.word)) found = &word;
    if (!found)
      throw ProgramExit(1, format("quorvex %s: \"%s\" is not an attribute word; the words are: %s\n", command,
                                  a[i].c_str(), wordList(onNewMessages).c_str()));
    // Or-ing makes a repeated word harmless: private private gives the same mask as private.
    mask |= found->mask;
  }
  return mask;
}

// A sender given as a user number, 0 to 7, stands for that user's name.
std::string senderName(const Base& base, const std::string& word) {
  // A number here is digits and nothing else, so "5" means user 5, while "5th" or "-1" is a name
  // as typed. So is a number beyond the last user: "8" is a sender called 8.
  bool number = !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
  if (!number || platform::leadingNumber(word) >= msgbase::kUserCount) return word;
  int user = int(platform::leadingNumber(word));
  std::string name = base.node.users[user].str();
  if (name.empty()) throw ProgramExit(1, format("quorvex: user %d has no name; set it with quorvex setuser\n", user));
  return name;
}

// Ends the command when a field is too long instead of cutting it. The length is counted in bytes,
// and exactly max is still accepted: a subject of 71 passes, one of 72 does not.
void requireLength(const char* what, const std::string& text, size_t max) {
  if (text.size() > max)
    throw ProgramExit(1, format("quorvex: the %s \"%s\" is longer than %zu characters\n", what, text.c_str(), max));
}

constexpr const char* kAsCp437 = "--cp437";

// FILE SENDER RECIPIENT SUBJECT ZONE NET NODE POINT [ATTRIBUTE...] from a[first] on.
// FILE is read in the locale's charset unless the arguments began with
// --cp437 (which `a` no longer holds then).
int storeMessage(Base& base, const Arguments& a, size_t first, int slot, const char* command, bool asCp437) {
  // The words lie at fixed distances from first, after the area in a[0]. For post first is 1: FILE
  // is a[1], the address a[5] to a[8], the attributes start at a[9]. For replace, whose message
  // number is a[1], first is 2 and each moves up by one. The caller must have made sure that
  // a[first + 7] exists. A slot of -1 stores a new message.
  msgbase::MessageToWrite message;
  message.fileCharset = asCp437 ? platform::Charset::cp437 : platform::localeCharset();
  message.area = leadingInt16(a[0]);
  message.textFile = a[first];
  message.fromName = senderName(base, a[first + 1]);
  message.toName = a[first + 2];
  message.subject = a[first + 3];
  message.destination = {leadingInt16(a[first + 4]), leadingInt16(a[first + 5]), leadingInt16(a[first + 6]),
                         leadingInt16(a[first + 7])};
  message.attributes = attributeMask(command, a, first + 8, true);
  // The sender is measured after senderName, so a user number is judged by the name it stands for.
  // These checks and the attribute words come before msgbase::storeMessage, so a wrong argument
  // leaves the base as it was.
  requireLength("sender", message.fromName, 35);
  requireLength("recipient", message.toName, 35);
  requireLength("subject", message.subject, 71);
  (void)msgbase::valueOrExit(base, msgbase::storeMessage(base, message, slot));
  return 0;
}

// The arguments of post and replace without a leading --cp437, which counts
// as no argument.
struct FileArguments {
  Arguments words;
  bool asCp437 = false;
};
// Takes --cp437 off the front, the one place where it is recognised, and in this exact spelling.
// The words are a copy, so the indexes used by storeMessage hold with or without the option.
FileArguments fileArguments(const char* command, const Arguments& a) {
  FileArguments file{a};
  if (!a.empty() && a[0] == kAsCp437) {
    file.words.erase(file.words.begin());
    file.asCp437 = true;
    // Counts the words again without the option. post needs 9; --cp437 and 8 others make 9 too,
    // but storeMessage would then read past the last word.
    if (file.words.size() < size_t(findCommand(command)->minArguments)) usageError(*findCommand(command));
  }
  return file;
}

// The friend whose Areafix robot a request from the command line goes to.
constexpr int kBossFriend = 0;

// A request word for the boss's Areafix robot: +TAG, -TAG or %COMMAND.
bool isAreafixRequest(const std::string& word) {
  // A lone sign is no request, and --cp437 is ruled out by name because its first character would
  // make it look like an unlink request.
  return word.size() > 1 && (word[0] == '+' || word[0] == '-' || word[0] == '%') && word != kAsCp437;
}

// areafix +TAG -TAG %COMMAND...: one netmail to the boss's robot, the Areafix
// password its subject and one request a line its body; an area made here for
// each +TAG that has none.
int areafixRequests(Base& base, const Arguments& a) {
  // Checks every word before anything is stored, so that one bad request among several stops the
  // whole command. A word without a sign gives the usage text; a sign with an unusable rest gives
  // a refusal that names the word. After % only letters count: %LIST passes, %LIST2 does not.
  for (const std::string& word : a) {
    if (!isAreafixRequest(word)) usageError(*findCommand("areafix"));
    const std::string rest = word.substr(1);
    const bool usable = word[0] == '%' ? rest.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
                                             std::string::npos
                                       : exchange::usableEchoTag(rest);
    if (!usable) throw ProgramExit(1, format("quorvex areafix: \"%s\" is not an Areafix request\n", word.c_str()));
  }
  const msgbase::DefinedLink boss = msgbase::definedLink(base, kBossFriend);
  const int netmail = exchange::loadAreaDirectory(base).netmail;
  // A negative number stands for no netmail area. The value serves as an area number from here on,
  // so this must be settled first.
  if (netmail < 0) throw ProgramExit(1, "quorvex areafix: the base has no #NETMAIL area\n");
  // One request a line; the writer ends the last line.
  std::string body;
  // "+A", "-B" and "%LIST" become "+A\r-B\r%LIST": the separator goes before each word but the
  // first.
  for (const std::string& word : a) body += (body.empty() ? "" : "\r") + word;
  msgbase::MessageToWrite message;
  message.area = netmail;
  // No file is read: the body is handed to buildOutgoingMessage from memory, and this is a
  // description in the place of a file name.
  message.textFile = "the Areafix request";
  message.fromName = senderName(base, "0");
  message.toName = "Areafix";
  // The password goes into the stored subject only: never on a command line, into the log or on the screen.
  message.subject = msgbase::areafixPasswordOf(boss.friendRecord, boss.link);
  message.destination = boss.friendRecord.address;
  message.quiet = true;
  const msgbase::CompleteMessage complete =
      msgbase::valueOrExit(base, msgbase::buildOutgoingMessage(base, message, msgbase::outgoingBody(body)));
  const int number = msgbase::valueOrExit(base, msgbase::appendRecord(base, netmail, msgbase::encodeRecord(complete)));
  const std::string robot = msgbase::formatCompactAddress(boss.friendRecord.address);
  std::fprintf(base.out, "Areafix request for %s stored as message #%d of area %d; quorvex export sends it\n",
               robot.c_str(), number, netmail);
  msgbase::logLine(base, ' ', format("areafix: request for %s stored as message %d of area %d", robot.c_str(), number,
                                     netmail), 3);
  // The request is already stored when the areas are made, so a refused area does not take it
  // back: it is told on err, sets the code to 1, and the loop goes on with the next +TAG.
  int code = 0;
  for (const std::string& word : a) {
    if (word[0] != '+') continue;
    // echoAreaFor gives the area of the tag whether it was there or had to be made; made tells the
    // two apart, and an area that existed is passed over in silence. The leading + is not part of
    // the tag.
    msgbase::Result<exchange::EchoArea> area = exchange::echoAreaFor(base, word.substr(1), kBossFriend);
    if (!area) {
      std::fprintf(base.err, "quorvex areafix: %s\n", area.refusal().text.c_str());
      code = 1;
    } else if (area->made) {
      const std::string tag = msgbase::areaRecord(base, area->area).tag.str();
      std::fprintf(base.out, "Area #%d made for %s, exported to %s\n", area->area, tag.c_str(), robot.c_str());
      msgbase::logLine(base, ' ', format("areafix: area %d made for %s", area->area, tag.c_str()), 3);
    }
  }
  return code;
}

// The first two words of the status and attribute commands. The least argument counts in the table
// see to it that both exist.
int16_t areaOf(const Arguments& a) { return leadingInt16(a[0]); }
int16_t messageOf(const Arguments& a) { return leadingInt16(a[1]); }

// A user number, 0 to 7; any other is a wrong argument of the command.
int userOf(const char* command, const Arguments& a) {
  // The range is tested on the 64-bit value before it is narrowed, so a large number cannot wrap
  // round into 0 to 7. Here 8 and -1 both give the usage text, whereas senderName takes them as
  // names.
  int64_t user = platform::leadingNumber(a[0]);
  if (user < 0 || user >= msgbase::kUserCount) usageError(*findCommand(command));
  return int(user);
}

// Makes the table entry of a command with exactly AREA and MESSAGE. The operation is pasted as a
// function name into a lambda that captures nothing. Its refusals leave by an exit of their own,
// so coming back from it counts as success, 0.
#define STATUS_COMMAND(word, operation, effect)                                    \
  {word, "AREA MESSAGE", effect, 2, 2, true, [](Base& base, const Arguments& a) { \
     operation(base, areaOf(a), messageOf(a), false);                              \
     return 0;                                                                     \
   }}

// Starts with a space because it is joined to the last sentence of an effect text by placing the
// two literals side by side.
#define MESSAGE_RULES                                                                                        \
  " An area or a message that does not exist ends with exit code 1."

// The two numbers in an entry are the least and the most arguments, -1 for no upper bound. The
// functions index their arguments by position, so a least count must change together with the
// pattern: post has 9 because storeMessage reads up to a[8].
const Command kMessageCommands[] = {
    {"post", "AREA FILE SENDER RECIPIENT SUBJECT ZONE NET NODE POINT [ATTRIBUTE...]",
     "Stores the text of FILE as a new message in area AREA from SENDER to RECIPIENT with SUBJECT, and says "
     "which number it got. A SENDER of 0 to 7 stands for the name of that user. ZONE NET NODE POINT is the "
     "address of the addressee, used in the netmail area only, where INTL, TOPT and FMPT lines are added as the "
     "addresses need them. In an echomail area the tearline and the area's origin line are added unless the text "
     "has an origin line already; an origin text that would make that line longer than 79 characters is cut. A "
     "local area (tag beginning with #) stores the text alone. Lines of FILE may end with CR, LF or both. Under a "
     "UTF-8 locale a FILE that is valid UTF-8 is converted to code page 437, a character the code page lacks "
     "becoming \"?\" (the number of them is told); any other FILE is taken as code page 437 as it is, and so is "
     "every FILE when --cp437 comes before AREA. A body keeps the letter \x8D, whose byte is the soft line break, as \"i'\". The "
     "ATTRIBUTE words, in any case, set flags of the message: private, crash, fileattach, intransit, kill, "
     "hold, filerequest, rrq, isrr, audit, updaterequest, and local, which is always set. Names hold at most 35 "
     "characters, the subject 71. A wrong word or name, a missing FILE, a text that with the added lines "
     "exceeds 29999 characters, or an area that holds 32767 messages ends with exit code 1 and stores nothing.",
     9, -1, true, [](Base& base, const Arguments& a) {
       FileArguments file = fileArguments("post", a);
       return storeMessage(base, file.words, 1, -1, "post", file.asCp437);
     }},
    {"areafix", "+TAG|-TAG|%COMMAND... | AREA FRIEND FILE [OPTION...]",
     "Asks the boss's Areafix robot for echomail areas. With request words (+TAG or -TAG links or unlinks the "
     "area TAG at the boss; %LIST, %QUERY and %HELP ask for the list of areas, of those linked, and for help), "
     "stores one netmail in #NETMAIL from user 0 to Areafix at the address of friend 0, the boss, one request a line, "
     "and says which number it got; quorvex export sends it. For each +TAG that no area here has, an echomail area "
     "is made in the first free slot: TAG as its description and tag, 500 messages, exported to the boss, and "
     "told. In the other form, posts the text of FILE, one request a line, as a netmail in area AREA from user 0 "
     "to the Areafix robot of defined friend FRIEND, at its address, with the OPTION words, such as -l, after the "
     "password in the subject; FILE is read as post reads it, --cp437 before AREA included. The subject is the "
     "Areafix password of the friend (see setareafixpass; the session password when it has none of its own): it "
     "is never shown or logged, and the lists show it masked. A request word that is not one, a base without "
     "#NETMAIL or without a user 0 ends with exit code 1 and stores nothing, a friend that is not defined with "
     "exit code 2; an area that cannot be made (no free slot) is told after the request is stored, with exit code "
     "1. The other refusals are those of post.",
     1, -1, true, [](Base& base, const Arguments& arguments) {
       // The first word alone chooses between the two forms: +IT.CHAT goes to areafixRequests, an
       // area number or --cp437 to the file form.
       if (isAreafixRequest(arguments[0])) return areafixRequests(base, arguments);
       FileArguments file = fileArguments("areafix", arguments);
       const Arguments& a = file.words;
       // The least count in the table is 1, for the sake of a single request word, so the file
       // form counts its three words itself before a[1] and a[2] are read.
       if (a.size() < 3) usageError(*findCommand("areafix"));
       const msgbase::DefinedLink robot = msgbase::definedLink(base, platform::leadingNumber(a[1]));
       std::string subject = msgbase::areafixPasswordOf(robot.friendRecord, robot.link);
       // A password "secret" with the option -l gives the subject "secret -l".
       for (size_t i = 3; i < a.size(); ++i) subject += " " + a[i];
       // The refusal of post would show the subject, password and all.
       if (subject.size() > 71)
         throw ProgramExit(1, "quorvex areafix: the Areafix password with the options is longer than a subject's "
                              "71 characters\n");
       const msgbase::NetAddress& to = robot.friendRecord.address;
       // Puts the words in the order of post, so that storeMessage can be used as it is: nine
       // words, with user 0 as the sender. The address numbers are written out here and read again
       // by leadingInt16. No attribute words follow, as the options have gone into the subject.
       const Arguments words = {a[0], a[2], "0", "Areafix", subject, format("%d", to.zone), format("%d", to.net),
                                format("%d", to.node), format("%d", to.point)};
       return storeMessage(base, words, 1, -1, "areafix", file.asCp437);
     }},
    {"replace", "AREA MESSAGE FILE FROM TO SUBJECT ZONE NET NODE POINT [ATTRIBUTE...]",
     "Like post, with FROM and TO for its SENDER and RECIPIENT, but the message takes the place of message MESSAGE of the area: it keeps that number, its "
     "reply links are cleared and its status starts afresh. The old text stays in the area's text file. A "
     "MESSAGE that is not a message of the area ends with exit code 1 and changes nothing.",
     10, -1, true, [](Base& base, const Arguments& arguments) {
       // The indexes below are those after --cp437 is gone: a[1] is MESSAGE and a[2] is FILE,
       // hence the 2 given to storeMessage.
       FileArguments file = fileArguments("replace", arguments);
       const Arguments& a = file.words;
       int64_t slot = platform::leadingNumber(a[1]);
       // -1 would mean a new message; every other number must name one.
       return storeMessage(base, a, 2, slot == -1 ? -2 : int(leadingInt16(a[1])), "replace", file.asCp437);
     }},
    STATUS_COMMAND("delete", msgbase::markDeleted,
                   "Marks message MESSAGE of area AREA as deleted; it is removed when the mail processor purges "
                   "the area. A locked message is marked all the same: the purge leaves it." MESSAGE_RULES),
    STATUS_COMMAND("undelete", msgbase::markUndeleted,
                   "Takes the deleted mark off message MESSAGE of area AREA." MESSAGE_RULES),
    STATUS_COMMAND("received", msgbase::markReceived,
                   "Marks message MESSAGE of area AREA as received by its addressee." MESSAGE_RULES),
    STATUS_COMMAND("notreceived", msgbase::markNotReceived,
                   "Takes the received mark off message MESSAGE of area AREA." MESSAGE_RULES),
    STATUS_COMMAND("lock", msgbase::lockMessage,
                   "Locks message MESSAGE of area AREA: the purge of the mail processor does not delete "
                   "it." MESSAGE_RULES),
    STATUS_COMMAND("unlock", msgbase::unlockMessage,
                   "Unlocks message MESSAGE of area AREA, so that it can be deleted again." MESSAGE_RULES),
    {"setattr", "AREA MESSAGE ATTRIBUTE...",
     "Sets the flags named by the ATTRIBUTE words in message MESSAGE of area AREA, quietly: the words of "
     "post, and sent and orphan. Received and locked have commands of their own." MESSAGE_RULES,
     3, -1, true, [](Base& base, const Arguments& a) {
       // The false admits sent and orphan, which post refuses. attributeMask is evaluated as an
       // argument, so a wrong word throws before setAttributes is entered and no flag is changed.
       msgbase::setAttributes(base, areaOf(a), messageOf(a), attributeMask("setattr", a, 2, false));
       return 0;
     }},
    {"clearattr", "AREA MESSAGE ATTRIBUTE...",
     "Clears the flags named by the ATTRIBUTE words, as for setattr, in message MESSAGE of area "
     "AREA." MESSAGE_RULES,
     3, -1, true, [](Base& base, const Arguments& a) {
       msgbase::clearAttributes(base, areaOf(a), messageOf(a), attributeMask("clearattr", a, 2, false));
       return 0;
     }},
    {"setlastread", "USER AREA MESSAGE",
     "Sets the last-read pointer of user USER (0 to 7) in area AREA to MESSAGE; the reader starts there. An "
     "area beyond the base, or a LastRead.Vyn that is missing or too short to hold the entry, ends with exit "
     "code 1.",
     3, 3, true, [](Base& base, const Arguments& a) {
       // USER is a[0] here, so AREA and MESSAGE lie one further on than in the status commands,
       // and areaOf and messageOf do not fit.
       int user = userOf("setlastread", a);
       if (!msgbase::setLastRead(base, user, leadingInt16(a[1]), leadingInt16(a[2]), false))
         msgbase::fatalError(
             base, format("I cannot store the lastread pointer in %s", msgbase::lastReadFileName(base).c_str()));
       return 0;
     }},
    {"getlastread", "USER AREA",
     "Shows the last-read pointer of user USER (0 to 7) in area AREA; 0 when LastRead.Vyn holds none.", 2, 2,
     true, [](Base& base, const Arguments& a) {
       msgbase::getLastRead(base, userOf("getlastread", a), leadingInt16(a[1]));
       return 0;
     }},
};

}  // namespace

std::span<const Command> messageCommands() { return kMessageCommands; }

}  // namespace quorvex
