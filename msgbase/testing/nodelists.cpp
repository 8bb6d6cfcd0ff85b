/*
 * Builds nodelist text in memory: syntheticNodeLines makes the data lines, and makeNodelist joins
 * them under a first line whose check value comes from bitwiseCrc16 unless the caller supplies
 * one.
 */
#include "msgbase/testing/nodelists.h"

#include <cstdio>

namespace msgbase::testing {

// Each byte enters at the top, and a set bit shifted out applies the polynomial. The single byte
// 0x01 starts as 0x0100, reaches 0x8000 after seven shifts and ends as 0x1021.
uint16_t bitwiseCrc16(const std::string& bytes) {
  uint16_t crc = 0;
  for (unsigned char c : bytes) {
    crc ^= uint16_t(c << 8);
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

// The check value covers the data lines with their CR LF, but neither the first line nor the EOF
// byte.
std::string makeNodelist(const std::string& title, int day, const std::vector<std::string>& lines,
                         std::optional<uint16_t> crc) {
  std::string body;
  for (const std::string& line : lines) body += line + "\r\n";
  char first[200];
  // The buffer leaves room for a title of 168 characters with a three-digit day; a longer one
  // would cut off the CR LF.
  std::snprintf(first, sizeof first, ";A %s -- Day number %03d : %05u\r\n", title.c_str(), day,
                unsigned(crc ? *crc : bitwiseCrc16(body)));
  return first + body + "\x1a";
}

// The result has no CR LF; a list without one comes back whole.
std::string firstLineOf(const std::string& list) { return list.substr(0, list.find("\r\n")); }

// Zone and host lines count as entries too, so exactly `nodes` lines result. A full zone has 1 +
// 40 * 201 = 8041.
std::vector<std::string> syntheticNodeLines(int nodes) {
  std::vector<std::string> lines;
  lines.reserve(size_t(nodes) + nodes / 50 + 10);
  int made = 0;
  for (int zone = 1; made < nodes; ++zone) {
    lines.push_back("Zone," + std::to_string(zone) + ",Zone_" + std::to_string(zone) +
                    "_Coordinator,Somewhere,Zone_Boss,000-0-0-0,300,CM,IBN");
    ++made;
    for (int net = zone * 100; net < zone * 100 + 40 && made < nodes; ++net) {
      lines.push_back("Host," + std::to_string(net) + ",Net_" + std::to_string(net) +
                      ",Town_" + std::to_string(net) + ",Host_Sysop" + std::to_string(net) +
                      ",-Unpublished-,300,CM,INA:net" + std::to_string(net) + ".example,IBN");
      ++made;
      for (int node = 1; node <= 200 && made < nodes; ++node, ++made) {
        // Taken before `made` grows, this is the line's index in the list: the first node, after a
        // zone and a host, is 2.
        const std::string n = std::to_string(made);
        lines.push_back((node % 17 == 0 ? "Pvt," : ",") + std::to_string(node) + ",System_" + n + ",Place_" + n +
                        ",First" + n + "_Sysop" + n + ",-Unpublished-,300,CM,IBN,INA:node" + n + ".example");
      }
    }
  }
  return lines;
}

}  // namespace msgbase::testing
