// Nodelists made for tests and benchmarks: a first line that states the day
// and the check value of the lines after it (worked out here bit by bit),
// data lines ending CR LF, and the EOF byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace msgbase::testing {

// The 16-bit check value of `bytes`, polynomial 0x1021 from 0, one bit at a time.
uint16_t bitwiseCrc16(const std::string& bytes);

// A list of `lines` under the first line ";A <title> -- Day number DDD : CCCCC";
// `crc` replaces the true check value when given.
std::string makeNodelist(const std::string& title, int day, const std::vector<std::string>& lines,
                         std::optional<uint16_t> crc = std::nullopt);

// The first line that makeNodelist gives the same list.
std::string firstLineOf(const std::string& list);

// A nodelist of about `nodes` entries in zones, regions and nets, sysops named
// "First<n> Sysop<n>", about 75 bytes a line.
std::vector<std::string> syntheticNodeLines(int nodes);

}  // namespace msgbase::testing
