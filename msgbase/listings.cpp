#include "msgbase/listings.h"

#include "msgbase/base.h"

namespace msgbase {
namespace {

const char* attachMailerName(uint8_t mailer) {
  switch (mailer) {
    case 0: return "Vyn!";
    case 1: return "FrontDoor/D'Bridge";
    case 2: return "Binkley/TrapDoor";
  }
  return "???";
}

const char* attachPackingName(uint8_t packing) {
  switch (packing) {
    case 0: return "Dynamic Packing";
    case 1: return "Static Packing";
  }
  return "???";
}

// Returns an empty string for a clear bit, so the caller can join several flags with plain %s;
// each text brings its own trailing blank.
const char* flagText(uint8_t flags, uint8_t bit, const char* text) { return flags & bit ? text : ""; }

}  // namespace

void listAreas(Base& base, bool details) {
  std::FILE* out = base.out;
  std::fprintf(out, "Message areas:\n");
  for (int a = 0; a < base.node.areaCount; ++a) {
    const AreaRecord r = areaRecord(base, a);
    if (r.description.empty()) continue;
    std::fprintf(out, "%5d : %s (Tag: %s)", a, shownField(base, r.description).c_str(), shownField(base, r.tag).c_str());
    if (details)
      std::fprintf(out,
                   "\n       %d msgs, %d days, %s, origin#%d, address#%d,\n"
                   "       read at level %d (flags=%1x%1x%1x%1x), write at %d (flags=%1x%1x%1x%1x)\n"
                   "       Notes: %s\n",
                   r.maxMessages, r.maxDays, r.killReceived ? "Kill/Rcvd" : "Leave/Rcvd", r.originIndex, r.akaIndex,
                   r.readLevel, r.readFlags[0], r.readFlags[1], r.readFlags[2], r.readFlags[3], r.writeLevel,
                   r.writeFlags[0], r.writeFlags[1], r.writeFlags[2], r.writeFlags[3], shownField(base, r.notes).c_str());
    std::fprintf(out, "\n");
  }
}

void listDirectories(Base& base) {
  const NodeConfig& n = base.node;
  std::FILE* out = base.out;
  std::fprintf(out, "Configured directories:\n");
  std::fprintf(out, "Quorvex    : %s (Size: %s, %d message areas)\n", shownField(base, n.baseDir).c_str(),
               sizeClassName(n.areaCount), n.areaCount);
  std::fprintf(out, "InBound    : %s\nOutBound   : %s\n", shownField(base, n.inboundDir).c_str(),
               shownField(base, n.outboundDir).c_str());
  std::fprintf(out, "Packers    : %s\nTemporary  : %s\n", shownField(base, n.packerDir).c_str(),
               shownField(base, n.tempDir).c_str());
  std::fprintf(out, "Packer     : %s %s\n", shownField(base, n.packerProgram).c_str(),
               shownField(base, n.packerArgs).c_str());
  std::fprintf(out, "Attaches   : %s (%s, %s)\n", shownField(base, n.attachDir).c_str(), attachMailerName(n.attachMailer),
               attachPackingName(n.attachPacking));
  std::fprintf(out, "Log file   : %s (%s level %d)\n", shownField(base, n.logFile).c_str(),
               n.logStyle ? "FroDo/D'B" : "Bink/Opus", n.logLevel);
  uint8_t flags = n.removeFlags;
  std::fprintf(out, "Remove     : %s%s%s%s%s\n", flagText(flags, kRemoveKludges, "Kludges "),
               flagText(flags, kRemoveRe, "Re: "), flagText(flags, kRemove4dInfo, "4D-info "),
               flagText(flags, kRemoveRobotRequests, "Robot requests "),
               flagText(flags, kRemoveRobotAnswers, "Robot answers "));
  std::fprintf(out, "^aREPLY    : %s\n", flags & kNoReplyKludge ? "Don't put" : "put");
  std::fprintf(out, "^aMSGID    : %d dimensions\n", flags & kMsgid4d ? 4 : 5);
  std::fprintf(out, "Ghostwriter: %s\n", n.ghostwriter.empty() ? "Quorvex GhostWriter" : shownField(base, n.ghostwriter).c_str());
  if (!n.receiptFile.empty()) std::fprintf(out, "Ret Receipt: %s\n", shownField(base, n.receiptFile).c_str());
  std::fprintf(out, "See also LISTAREAS, LISTUSERS, LISTAKAS, LISTFRIENDS and LISTORIGINS\n");
}

void listAddresses(Base& base) {
  const NodeConfig& n = base.node;
  std::FILE* out = base.out;
  std::fprintf(out, "Addresses:\n");
  for (int i = 0; i < kAkaCount; ++i) {
    const AddressEntry& aka = n.akas[i];
    if (!aka.inUse()) continue;
    std::fprintf(out, "%2d : %s@%s\n", i, formatAddress(aka.address).c_str(), shownField(base, aka.domain).c_str());
  }
  if (n.fakeNet != 0)
    std::fprintf(out, "Fakenet: %d\n", n.fakeNet);
  else
    std::fprintf(out, "No fakenet used\n");
  if (n.gatewayFlags & kGatewayDefined) {
    const NetAddress outbound{n.gatewayOut[0], n.gatewayOut[1], n.gatewayOut[2], 0};
    const NetAddress inbound{n.gatewayIn[0], n.gatewayIn[1], n.gatewayIn[2], 0};
    std::fprintf(out, "UUCP Outbound Gateway: %s    Inbound: %s\n", formatNodeAddress(outbound).c_str(),
                 formatNodeAddress(inbound).c_str());
    std::fprintf(out, "%s\n", n.gatewayFlags & kGhostwriterForInternet ? "Use ghostwriter also in Internet"
                                                                         : "Do not use Ghostwriter in Internet");
  } else {
    std::fprintf(out, "No UUCP gateway defined\n");
  }
}

void listUsers(Base& base) {
  std::fprintf(base.out, "Users:\n");
  for (int i = 0; i < kUserCount; ++i)
    if (!base.node.users[i].empty()) std::fprintf(base.out, "%d : %s\n", i, shownField(base, base.node.users[i]).c_str());
}

}  // namespace msgbase
