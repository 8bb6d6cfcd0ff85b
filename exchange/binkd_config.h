// The binkd configuration of the point, "binkd.cfg" in the point's directory,
// written from the base: the main address and its domain, the boss as friend
// 0 with its session password, the inbound and the outbound of the node
// configuration, and the boss's binkp host and port, which the base does not
// hold: they are given, or taken from the boss's node line of the file being
// rewritten. The file holds the session password, so it is readable by its
// owner only; it is written beside the old one and renamed over it.
//
//   # binkd configuration of the point 2:332/100.7@fidonet, written by quorvex
//   domain fidonet /home/me/point/out 2
//   address 2:332/100.7@fidonet
//   sysname "Mario's point"
//   sysop "Mario Rossi"
//   location "Somewhere"
//   nodeinfo 115200,TCP,BINKP
//   inbound /home/me/point/in
//   temp-inbound /home/me/point/in/.binkd
//   log /home/me/point/binkd.log
//   loglevel 4
//   pid-file /home/me/point/binkd.pid
//   try 0
//   node 2:332/100@fidonet bbs.example.org:24554 PASSWORD
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "msgbase/net_address.h"
#include "msgbase/result.h"

namespace msgbase {
struct Base;
}

namespace exchange {

inline constexpr const char* kBinkdConfigName = "binkd.cfg";
inline constexpr int kBinkpPort = 24554;

struct BinkpHost {
  std::string host;  // a name, an IPv4 address, or an IPv6 address in brackets
  int port = kBinkpPort;
  bool operator==(const BinkpHost&) const = default;
};

// "HOST" or "HOST:PORT". A host holds only letters, digits, "." and "-" (or
// is "[" IPv6 "]"), so nothing typed can reach the configuration as another
// word; the port is 1 to 65535. Refused with the reason.
msgbase::Result<BinkpHost> parseBinkpHost(std::string_view text);
std::string formatBinkpHost(const BinkpHost& host);

// The longest system name the configuration carries, as the installer asks
// for it: binkd refuses a configuration line longer than about 1,000 bytes, so
// a longer "System" line of the mailer's configuration is cut.
constexpr size_t kSystemNameMax = 60;

// What the configuration is made of.
struct BinkdSetup {
  msgbase::NetAddress point;
  msgbase::NetAddress boss;  // a node: its point number is 0
  std::string domain;        // "fidonet" when the base names none
  std::string sessionPassword;  // empty: none
  std::string sysop;
  std::string systemName;  // at most kSystemNameMax characters
  std::string pointDirectory;  // host paths, absolute
  std::string inbound;
  std::string outbound;
  BinkpHost host;
};

// A directory of the node configuration (a DOS name; "." for the point's own)
// as an absolute host path, without a closing separator.
std::string hostDirectory(const std::string& dosName);

// "2:332/100.7@fidonet" for a point, "2:332/100@fidonet" for a node.
std::string binkdAddress(const msgbase::NetAddress& address, const std::string& domain);

// The setup of the point in the current directory. Refused when the base has
// no main address, no boss (friend 0), no inbound or outbound, or holds what
// the file cannot carry: a blank, "#", "," or a quote in a password or a
// path, a password that is "-" alone.
msgbase::Result<BinkdSetup> binkdSetupOf(msgbase::Base& base, const BinkpHost& host);

std::string binkdConfigText(const BinkdSetup& setup);

// The boss's host in the text of an existing configuration: the host of its
// node line.
std::optional<BinkpHost> bossHostIn(const std::string& configText, const msgbase::NetAddress& boss);

// Writes the file `hostName` (mode 0600) beside the old one and renames it over it.
msgbase::Outcome writeBinkdConfig(const std::string& hostName, const std::string& text);

}  // namespace exchange
