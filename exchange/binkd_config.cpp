/*
 * Turns the base's node settings and its friend 0 into the text of a binkd configuration, and
 * reads the boss's host back out of such a text. binkdSetupOf gathers and checks the values,
 * binkdConfigText only lays them out, and writeBinkdConfig stores the result. The layout step does
 * not repeat the checks: domain, password and directories are written as bare words, so a blank or
 * comment mark in one would change the meaning of its line. The host is taken as the caller gives
 * it, so it should have come through parseBinkpHost.
 */
#include "exchange/binkd_config.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "exchange/host_files.h"
#include "exchange/peers.h"
#include "msgbase/base.h"
#include "platform/ascii_case.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"

namespace exchange {

namespace fs = std::filesystem;
using msgbase::Refusal;
using msgbase::Status;
using platform::format;

namespace {

Refusal unusable(std::string text) { return msgbase::refusal(Status::unusableSetting, std::move(text)); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '.' || c == '-';
}
bool isHexOrColon(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
}

// A word of the file: nothing that ends it early, starts a comment, quotes or
// separates passwords.
bool fitsOneWord(std::string_view text) {
  // Bytes are taken as unsigned so that those above 0x7F pass; as negative chars they would
  // compare below the blank and be refused. An empty text passes too.
  for (unsigned char c : text)
    if (c <= ' ' || c == '#' || c == ',' || c == '"' || c == 0x7F) return false;
  return true;
}

// A text shown to the other side in quotes: its quotes, comment marks and
// control characters become blanks.
std::string quotedText(std::string_view text) {
  std::string out = "\"";
  // Each refused byte gives one blank, so the length stays the same and a quoted word between
  // blanks ends up with two on either side.
  for (unsigned char c : text) out += (c < ' ' || c == '"' || c == '#' || c == 0x7F) ? ' ' : char(c);
  return out + "\"";
}

// The "System" line of the BinkleyTerm configuration beside the base, which
// names the point to the systems it calls.
std::string systemNameOfMailerConfig() {
  platform::File file = platform::File::open("Binkley.Cfg", platform::FileMode::read);
  if (!file) return "";
  std::string text;
  char block[4096];
  for (size_t got; (got = file.read(block, sizeof block)) > 0;) text.append(block, got);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "System " is seven characters, so the name starts at 7; a line with nothing after the
    // keyword is passed over and the search goes on.
    if (line.size() > 7 && platform::startsWithIgnoringAsciiCase(line, "System ")) return line.substr(7);
  }
  return "";
}

}  // namespace

msgbase::Result<BinkpHost> parseBinkpHost(std::string_view text) {
  BinkpHost host;
  std::string_view port;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    // The bracket must close at index 3 or later, which asks for at least two characters inside:
    // "[::]" gets through, "[:]" does not.
    if (close == std::string_view::npos || close < 3) return unusable("an IPv6 address is written [ADDRESS]:PORT");
    host.host = std::string(text.substr(0, close + 1));
    for (char c : text.substr(1, close - 1))
      if (!isHexOrColon(c)) return unusable(format("\"%s\" is not an IPv6 address", host.host.c_str()));
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return unusable("an IPv6 address is written [ADDRESS]:PORT");
      port = text.substr(close + 2);
    }
  } else {
    const size_t colon = text.find(':');
    host.host = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) port = text.substr(colon + 1);
    if (host.host.empty() || host.host.size() > 253 || host.host[0] == '-')
      return unusable(format("\"%s\" is not a host name", std::string(text).c_str()));
    for (char c : host.host)
      if (!isHostCharacter(c))
        return unusable(format("\"%s\" is not a host name: only letters, digits, \".\" and \"-\" make one",
                               host.host.c_str()));
  }
  // Text beyond the host means that a colon was typed, so "bbs:" fails on its empty port while
  // "bbs" keeps the default.
  if (text.size() > host.host.size()) {
    long value = 0;
    // At most five digits keep the value at or below 99999, so it cannot overflow before the range
    // check.
    if (port.empty() || port.size() > 5) return unusable(format("\"%s\" is not a port", std::string(port).c_str()));
    for (char c : port) {
      if (!isDigit(c)) return unusable(format("\"%s\" is not a port", std::string(port).c_str()));
      value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return unusable(format("port %ld is not between 1 and 65535", value));
    host.port = int(value);
  }
  return host;
}

std::string formatBinkpHost(const BinkpHost& host) { return format("%s:%d", host.host.c_str(), host.port); }

std::string hostDirectory(const std::string& dosName) {
  std::error_code error;
  // Normalising "/home/me/point/." leaves "/home/me/point/", whose closing slash the loop below
  // takes off; the root keeps its own. If the absolute path cannot be formed, the error code takes
  // the failure and the result is empty.
  std::string path = fs::absolute(platform::hostPath(dosName), error).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string binkdAddress(const msgbase::NetAddress& a, const std::string& domain) {
  const std::string address = msgbase::formatCompactAddress(a);
  return address + "@" + domain;
}

// The checks run in a fixed order and the first that fails gives the refusal, so the user is told
// of one problem at a time.
msgbase::Result<BinkdSetup> binkdSetupOf(msgbase::Base& base, const BinkpHost& host) {
  BinkdSetup s;
  const msgbase::AddressEntry& aka = base.node.akas[0];
  if (!aka.inUse()) return unusable("the base has no main address: set it with quorvex setnode 0");
  s.point = aka.address;
  s.domain = aka.domain.str();
  for (char& c : s.domain) c = char(platform::lowerAscii(static_cast<unsigned char>(c)));
  if (s.domain.empty()) s.domain = "fidonet";
  // The domain is written as a word of the domain line and behind the "@" of addresses, so only
  // host characters and "_" are let through.
  for (char c : s.domain)
    if (!isHostCharacter(c) && c != '_')
      return unusable(format("the domain \"%s\" cannot be named in binkd's configuration", s.domain.c_str()));

  std::vector<Peer> peers = loadPeers(base);
  const Peer* boss = peerNumbered(peers, 0);
  if (!boss) return unusable("the boss is not defined: set it as friend 0 with quorvex setfriend 0");
  s.boss = boss->record.address;
  s.boss.point = 0;
  s.sessionPassword = boss->record.sessionPassword.str();
  // An empty password is allowed and later written as "-", which is why a real password of "-" has
  // to be refused: the two would read the same.
  if (!fitsOneWord(s.sessionPassword) || s.sessionPassword == "-")
    return unusable("the session password holds a blank, \"#\", \",\" or a quote, or is \"-\": binkd cannot take "
                    "it; set another with quorvex setsession 0");

  s.sysop = base.node.users[0].str();
  s.systemName = systemNameOfMailerConfig();
  if (s.systemName.empty()) s.systemName = s.sysop.empty() ? "Point" : s.sysop + "'s point";
  // The cut comes after the fallback, so a name built from a long sysop is limited too; it counts
  // bytes.
  s.systemName.resize(std::min(s.systemName.size(), kSystemNameMax));
  const std::string inbound = base.node.inboundDir.str();
  const std::string outbound = base.node.outboundDir.str();
  if (inbound.empty()) return unusable("no inbound directory is set: set it with quorvex setinbound");
  if (outbound.empty()) return unusable("no outbound directory is set: set it with quorvex setoutbound");
  s.pointDirectory = hostDirectory(".");
  s.inbound = hostDirectory(inbound);
  s.outbound = hostDirectory(outbound);
  for (const std::string* path : {&s.pointDirectory, &s.inbound, &s.outbound})
    if (!fitsOneWord(*path))
      return unusable(format("the directory %s holds a blank, \"#\", \",\" or a quote, which binkd's "
                             "configuration cannot carry",
                             path->c_str()));
  s.host = host;
  return s;
}

std::string binkdConfigText(const BinkdSetup& s) {
  const std::string point = binkdAddress(s.point, s.domain);
  std::string text;
  text += format("# binkd configuration of the point %s, written by quorvex binkdconfig\n", point.c_str());
  text += "# from its base; run quorvex binkdconfig again after changing the base.\n";
  text += format("domain %s %s %d\n", s.domain.c_str(), s.outbound.c_str(), s.point.zone);
  text += format("address %s\n", point.c_str());
  text += format("sysname %s\n", quotedText(s.systemName).c_str());
  text += format("sysop %s\n", quotedText(s.sysop).c_str());
  // binkd will not start without these two; the base knows no place.
  text += "location \"Somewhere\"\nnodeinfo 115200,TCP,BINKP\n";
  text += format("inbound %s\n", s.inbound.c_str());
  // Files arrive whole in the inbound: the parts being received wait here.
  text += format("temp-inbound %s/.binkd\n", s.inbound.c_str());
  // pointDirectoryOf recovers the point's directory from this log line, so the log has to stay
  // directly in that directory.
  text += format("log %s/binkd.log\nloglevel 4\n", s.pointDirectory.c_str());
  text += format("pid-file %s/binkd.pid\n", s.pointDirectory.c_str());
  // A failed call must never put the boss on hold: the next poll calls again.
  text += "try 0\n";
  // The order of the words matters to bossHostIn, which takes the second as the address and the
  // third as the host.
  text += format("node %s %s %s\n", binkdAddress(s.boss, s.domain).c_str(), formatBinkpHost(s.host).c_str(),
                 s.sessionPassword.empty() ? "-" : s.sessionPassword.c_str());
  return text;
}

// The domain is not compared, and the boss may be written with or without ".0". A node line whose
// host does not parse is passed over, so a later usable line can still answer.
std::optional<BinkpHost> bossHostIn(const std::string& configText, const msgbase::NetAddress& boss) {
  std::istringstream lines(configText);
  const std::string node = msgbase::formatNodeAddress({boss.zone, boss.net, boss.node, 0});
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string keyword, address, host;
    if (!(words >> keyword >> address >> host) || keyword != "node") continue;
    const std::string bare = address.substr(0, address.find('@'));
    if (bare != node && bare != node + ".0") continue;
    auto parsed = parseBinkpHost(host);
    if (parsed) return *parsed;
  }
  return std::nullopt;
}

msgbase::Outcome writeBinkdConfig(const std::string& hostName, const std::string& text) {
  if (!replaceHostFile(hostName, text, 0600))
    return msgbase::refusal(Status::writeFailure, format("I cannot write %s", hostName.c_str()));
  return msgbase::Done{};
}

}  // namespace exchange
