// The answers of the questionnaire: one PointSetup, held in memory for the
// whole run and read by the steps that write the point's files. Text fields
// hold up to the number of characters their editor allows (kept in the
// questionnaire); numbers keep the width the mailer and the base give them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace install {

// The interface language of the run.
enum class Language { english = 0, italian = 1 };

struct SetupArea {
  std::string description;  // up to 40 characters
  std::string tag;          // up to 20; empty: unused; "#..." netmail or local
  int16_t maxMessages = 100;
  int16_t maxDays = 14;

  bool used() const { return !tag.empty(); }
  bool echomail() const { return used() && tag[0] != '#'; }
};

constexpr int kSetupAreaCount = 64;

struct ThreePartAddress {
  int16_t zone = 0, net = 0, node = 0;
};

struct PointSetup {
  int8_t port = 1;
  uint16_t speed = 2400;
  bool lockedPort = false;
  std::string initString = "ATX1V1Q0E0S0=0|";    // "|" is a carriage return to the mailer
  std::string terminalInit = "ATX1V1Q0E1S0=0|";
  char dialMode = 'P';
  int16_t zone = 2, net = 0, node = 0, point = 0;
  std::string domain;
  std::string userName;
  std::string banner = "Another Sefrin son";
  std::string systemName;
  std::string bossPhone;
  std::string sessionPassword;  // up to 8 characters
  std::string packetPassword;   // up to 8 characters; empty: the session password
  std::string bossHost;  // the boss's binkp host, maybe with ":PORT"; empty: not called over the Internet
  int16_t fakeNet = 0;
  ThreePartAddress uucpGateway;
  std::string tempDir;    // empty: none
  std::string packerDir;  // empty: none
  std::string packer = "PkZip.Exe";
  std::string packerArgs = "-aex";
  std::array<SetupArea, kSetupAreaCount> areas;
};

// The host name the binkp.net service gives a node: "f100.n332.z2.binkp.net"
// for 2:332/100, proposed as the boss's host.
std::string binkpNetHost(int16_t zone, int16_t net, int16_t node);

// The built-in defaults, areas 0 (netmail) and 63 (bad messages) included.
PointSetup defaultPointSetup();

// Typed numbers, converted the usual way (leading blanks, a sign, digits up to
// the first other character; none give 0) and kept in the field's width.
int16_t typedInt16(std::string_view text);
int8_t typedInt8(std::string_view text);
uint16_t typedUint16(std::string_view text);

}  // namespace install
