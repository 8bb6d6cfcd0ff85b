// The command lines that build the point's base through quorvex.
#include "install/choices.h"
#include "install/installer.h"
#include "platform/format.h"

namespace install {
namespace {

std::string decimal(int value) { return platform::format("%d", value); }

}  // namespace

// Optional settings are added only when their field is filled, so an empty answer sends quorvex no
// command at all for them. binkdconfig has to stay last because it draws on what the earlier
// commands stored.
std::vector<SetupCommand> baseCommands(const PointSetup& s) {
  using R = SetupCommand::Redirect;
  // Friend 0 is the boss, so it takes the point's own zone, net and node with point number 0. For
  // a point 2:300/40.7, setnode gets 0 2 300 40 7 and setfriend gets 0 2 300 40 0, each before its
  // texts.
  std::vector<SetupCommand> commands = {
      {{"set", "msg", "point.log", "tiny"}, R::startLog},
      {{"setattaches", ".", "bt", "pack"}},
      {{"setinbound", "in"}},
      {{"setoutbound", "out"}},
      {{"setuser", "0", s.userName}},
      {{"setnode", "0", decimal(s.zone), decimal(s.net), decimal(s.node), decimal(s.point), s.domain}},
      {{"setfriend", "0", decimal(s.zone), decimal(s.net), decimal(s.node), "0", s.packer, s.packerArgs}},
  };
  if (!s.sessionPassword.empty()) commands.push_back({{"setsession", "0", s.sessionPassword}});
  if (!s.packetPassword.empty()) commands.push_back({{"setpktpass", "0", s.packetPassword}});
  const ThreePartAddress& g = s.uucpGateway;
  commands.push_back({{"setuucp", decimal(g.zone), decimal(g.net), decimal(g.node), decimal(g.zone), decimal(g.net),
                       decimal(g.node)}});
  commands.push_back({{"reset5dmsgid"}, R::toScreen});
  if (!s.tempDir.empty()) commands.push_back({{"settempdir", s.tempDir}});
  if (s.fakeNet != 0) commands.push_back({{"setfake", decimal(s.fakeNet)}});
  if (!s.packerDir.empty()) commands.push_back({{"setpackerdir", s.packerDir}});
  commands.push_back({{"setorigin", "0", s.banner}});
  // binkd.cfg beside Binkley.Cfg, once the base holds everything it is made of.
  if (!s.bossHost.empty()) commands.push_back({{"binkdconfig", s.bossHost}});
  return commands;
}

std::vector<SetupCommand> areaCommands(const PointSetup& s, int index) {
  const SetupArea& area = s.areas[size_t(index)];
  // An unused slot gives an empty list, so a caller can go through the indexes of s.areas without
  // testing them first.
  if (!area.used()) return {};
  SetupCommand create{{"create", decimal(index), area.description, area.tag, decimal(area.maxMessages),
                       decimal(area.maxDays)}};
  if (!area.echomail()) return {create};
  // An echomail area takes origin 0 and is exported to the boss, friend 0.
  create.words.push_back("0");
  return {create, {{"setexport", decimal(index), "0"}}};
}

// Puts each echomail tag on its own line, then a "---" line and the signature. Areas A and B give
// "A", "B", "---" and the signature; with no echomail area the text starts at "---".
std::string areafixRequest(const PointSetup& s) {
  std::string text;
  for (const SetupArea& area : s.areas)
    if (area.echomail()) text += area.tag + "\n";
  return text + "---\n" + kAreafixSignature + "\n";
}

}  // namespace install
