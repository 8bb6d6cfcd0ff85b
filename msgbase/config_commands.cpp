/*
 * Turns the arguments of configuration commands into values in base.node and has saveNodeConfig
 * write the record out. Directory commands pass through setNodeDirectory to setDirectory, which
 * calls checkDirectory and then stores what storedDirectory makes of the argument. setDirectory
 * and setFileName change just the field they are given, so saving is left to their callers.
 * Refusals leave by a thrown ProgramExit or through fatalError, and they come before the first
 * assignment, so a refused command leaves base.node as it was.
 */
#include "msgbase/config_commands.h"


#include <string>

#include "msgbase/argument_checks.h"
#include "msgbase/base.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

constexpr size_t kMaxPath = 63;  // the 64-byte path fields

// The word is reserved in any case, so neither a user nor a receipt file can be stored under the
// name "null".
bool isNull(std::string_view word) { return platform::equalIgnoringAsciiCase(word, "NULL"); }

// One byte holds the switches of several commands, so just the given bit may change: clearing 0x04
// in 0x05 leaves 0x01. The cast brings the complement, which is computed as an int, back to eight
// bits.
void setRemoveFlag(Base& base, uint8_t bit, bool set) {
  if (set)
    base.node.removeFlags |= bit;
  else
    base.node.removeFlags &= uint8_t(~bit);
  saveNodeConfig(base, false);
}

// The length checks run first, so a name that is both too long and without extension is refused
// for its length. The search runs on the upper-case copy, which lets "pkzip.exe" pass.
void checkProgram(std::string_view program, std::string_view parameters) {
  std::string name = upperCase(program);
  requireProgramFits(name, parameters);
  if (name.find(".COM") == std::string::npos && name.find(".EXE") == std::string::npos)
    throw platform::ProgramExit(2, "You must specify .EXE or .COM extension\n");
}

// The DOS form a directory argument is stored in.
std::string storedDirectory(std::string_view directory) {
  std::string stored = upperCase(directory);
  // Slashes are turned before the last character is looked at, so "msg/" becomes "MSG\" and gains
  // no second backslash.
  for (char& c : stored)
    if (c == '/') c = '\\';
  // An empty argument names no directory and leaves the field empty.
  if (!stored.empty() && stored.back() != '\\') stored += '\\';
  return stored;
}

// `field` has to belong to base.node: a change to any other field would not reach the saved
// record.
void setNodeDirectory(Base& base, std::string_view directory, DirectoryField& field) {
  setDirectory(base, directory, field);
  saveNodeConfig(base, false);
}

}  // namespace

// The stored length decides: 62 characters without a final slash grow to 63 and pass, 63 without
// one grow to 64 and are refused, and 63 that already end in a slash pass.
void checkDirectory(std::string_view directory) {
  std::string shown(directory);
  // Measured in the stored form, which may gain a backslash: it has to fit the field.
  if (storedDirectory(directory).size() > kMaxPath)
    throw platform::ProgramExit(2, platform::format("Directory name \"%s\" is too long!\n\a", shown.c_str()));
  if (directory.find_first_of("?*") != std::string_view::npos)
    throw platform::ProgramExit(2, "Wildcards not accepted\n\a");
}

void setDirectory(Base& base, std::string_view directory, DirectoryField& field) {
  checkDirectory(directory);
  // Assigned after the check, so a refused argument leaves the old value in the field.
  field.assign(storedDirectory(directory));
  // The disk is asked about the name as typed, less one final slash: "msg/" is looked up as "msg".
  // An empty argument and a lone "\" leave nothing to look up and so give no warning.
  std::string_view bare = directory;
  if (!bare.empty() && (bare.back() == '\\' || bare.back() == '/')) bare.remove_suffix(1);
  // Only a bare drive ("C:", which directoryExists() takes as existing) and the
  // root are spared the check: a name of one or two letters is a directory here.
  if (!bare.empty() && !platform::directoryExists(bare))
    std::fprintf(base.err, "Warning: directory %s does not exist; please create it.\n",
                 std::string(directory).c_str());
}

// Unlike a directory, a file name keeps its slashes: "msg/receipt.txt" is stored as
// "MSG/RECEIPT.TXT". Existence is tested with the name as typed.
void setFileName(Base& base, std::string_view name, DirectoryField& field) {
  std::string shown(name);
  if (name.size() > kMaxPath)
    throw platform::ProgramExit(2, platform::format("File name \"%s\" is too long!\n\a", shown.c_str()));
  field.assign(upperCase(name));
  if (!platform::fileExists(name))
    std::fprintf(base.out, "Warning: file %s does not exist, create it!\n", shown.c_str());
}

// Both checks come before the first assignment, so a domain that is too long cannot leave a new
// address beside the old domain. An empty domain clears the stored one.
void setAka(Base& base, int64_t index, const NetAddress& address, std::string_view domain) {
  if (index < 0 || index >= kAkaCount)
    throw platform::ProgramExit(2, "Not a valid aka number (you can have only 10 akas)\a\n");
  requireFits(domain, 19, "a domain");
  base.node.akas[index].address = address;
  base.node.akas[index].domain.assign(domain);
  saveNodeConfig(base, false);
}

// The checks rely on fatalError not returning; if it did, a bad index would go on to reach
// users[index].
void setUser(Base& base, int64_t index, std::string_view name) {
  std::string shown(name);
  if (index < 0 || index >= kUserCount)
    fatalError(base, "", platform::format("%lld is not valid as user number", (long long)index));
  if (name.size() > kUserNameField - 1)
    fatalError(base, "", platform::format("\"%s\" is too long to be an user name", shown.c_str()));
  if (isNull(name))
    base.node.users[index].clear();
  else
    base.node.users[index].assign(name);
  saveNodeConfig(base, false);
}

void setFakeNet(Base& base, int16_t net) {
  base.node.fakeNet = net;
  std::fprintf(base.out, "Fakenet set to %d\n", net);
  saveNodeConfig(base, false);
}

void setInboundDir(Base& base, std::string_view directory) { setNodeDirectory(base, directory, base.node.inboundDir); }
void setOutboundDir(Base& base, std::string_view directory) {
  setNodeDirectory(base, directory, base.node.outboundDir);
}
void setPackerDir(Base& base, std::string_view directory) { setNodeDirectory(base, directory, base.node.packerDir); }
void setTempDir(Base& base, std::string_view directory) { setNodeDirectory(base, directory, base.node.tempDir); }

// The reminder has to come before the store, because it prints the old base directory that
// setNodeDirectory overwrites. The check comes before both, so a refused name prints no reminder.
void moveBase(Base& base, std::string_view directory) {
  checkDirectory(directory);
  std::fprintf(base.out, "Make sure that all files in %s have been moved in %s\n", base.node.baseDir.str().c_str(),
               std::string(directory).c_str());
  setNodeDirectory(base, directory, base.node.baseDir);
}

void setAttaches(Base& base, std::string_view directory, std::optional<std::string_view> mailer,
                 std::optional<std::string_view> packing) {
  checkDirectory(directory);
  // Worked out in copies, so that an unknown packing word after a good mailer word leaves
  // base.node untouched. Without a mailer word the copies keep the present convention.
  uint8_t attachMailer = base.node.attachMailer, attachPacking = base.node.attachPacking;
  if (mailer) {
    // The mailer letter sets both values. An empty mailer word yields 0, matches no letter and is
    // refused as unknown.
    switch (mailer->empty() ? 0 : upperCase(mailer->substr(0, 1))[0]) {
      case 'B': case 'T': attachMailer = 2; attachPacking = 1; break;
      case 'D': case 'F': attachMailer = 1; attachPacking = 0; break;
      case 'P': attachMailer = 0; attachPacking = 1; break;
      default: fatalError(base, "Unknown mailer!");
    }
  }
  // Runs after the mailer switch, so the packing word overrides what the mailer implied:
  // "TrapDoor" gives 2 and 1, and "dynamic" then turns the 1 into 0. An empty packing word counts
  // as none given.
  if (packing && !packing->empty()) {
    switch (upperCase(packing->substr(0, 1))[0]) {
      case 'D': attachPacking = 0; break;
      case 'P': attachPacking = 1; break;
      default: fatalError(base, "Sorry, byt I understand only PACK-MATRIX and DYNAMIC-PACKING methods");
    }
  }
  setDirectory(base, directory, base.node.attachDir);
  base.node.attachMailer = attachMailer;
  base.node.attachPacking = attachPacking;
  saveNodeConfig(base, false);
}

// The program name is stored in upper case, but the parameters stay as typed, since the case of an
// option may matter to the program.
void setPacker(Base& base, std::string_view program, std::string_view parameters) {
  checkProgram(program, parameters);
  base.node.packerProgram.assign(upperCase(program));
  base.node.packerArgs.assign(parameters);
  saveNodeConfig(base, false);
}

void setAuxProgram(Base& base, std::string_view program, std::string_view parameters) {
  checkProgram(program, parameters);
  base.node.auxProgram.assign(upperCase(program));
  base.node.auxArgs.assign(parameters);
  saveNodeConfig(base, false);
}

void setTearline(Base& base, std::string_view text) {
  if (text.size() > 19) fatalError(base, "Tearline Too long");
  base.node.tearline.assign(text);
  saveNodeConfig(base, false);
}

void setGhostwriter(Base& base, std::string_view name) {
  if (name.size() > 34)
    throw platform::ProgramExit(1,
                                "This name is too long to be a Ghostwriter's name.\a\n"
                                "The GhostWriter is not an Ent, nor it comes from Gaia.\n");
  base.node.ghostwriter.assign(name);
  saveNodeConfig(base, false);
}

// The path is stored as typed, without the upper case and the existence warning that setFileName
// would add.
void setLogFile(Base& base, std::string_view path) {
  if (path.size() > kMaxPath) throw platform::ProgramExit(2, "pathname too long to be the logfile name\a\n");
  base.node.logFile.assign(path);
  saveNodeConfig(base, false);
}

void setLogLevel(Base& base, int8_t level) {
  base.node.logLevel = level;
  saveNodeConfig(base, false);
}

void setLogStyle(Base& base, uint8_t style) {
  base.node.logStyle = style;
  saveNodeConfig(base, false);
}

// setFileName does not save, so the one save at the end serves both branches.
void setReceiptFile(Base& base, std::string_view name) {
  if (isNull(name))
    base.node.receiptFile.clear();
  else
    setFileName(base, name, base.node.receiptFile);
  saveNodeConfig(base, false);
}

void setUucpGateway(Base& base, const GatewayAddress& outbound, const GatewayAddress& inbound) {
  base.node.gatewayOut = outbound;
  base.node.gatewayIn = inbound;
  // Assigned, not or-ed in, so that kGhostwriterForInternet is dropped when a gateway is defined.
  base.node.gatewayFlags = kGatewayDefined;
  saveNodeConfig(base, false);
}

void setMsgid4d(Base& base, bool fourDimensions) { setRemoveFlag(base, kMsgid4d, fourDimensions); }
// The stored bit means "no kludge", hence the negation: put = true clears it.
void setReplyKludge(Base& base, bool put) { setRemoveFlag(base, kNoReplyKludge, !put); }
void setRemove4dInfo(Base& base, bool remove) { setRemoveFlag(base, kRemove4dInfo, remove); }

void setRemoveRobotMail(Base& base, std::string_view word, bool remove) {
  // Four letters come before the telling one: "killrequests" and "keeprequests" have "r" at index
  // 4, "killanswers" has "a". The size test keeps the read inside the word, and a shorter word
  // counts as answers.
  bool requests = word.size() >= 5 && (word[4] == 'R' || word[4] == 'r');
  setRemoveFlag(base, requests ? kRemoveRobotRequests : kRemoveRobotAnswers, remove);
}

}  // namespace msgbase
