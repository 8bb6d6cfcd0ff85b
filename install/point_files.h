// The files the installer writes for the mailer and the reader, as bytes.
//
// Binkley.Cfg: the mailer's configuration, a DOS text file (CR LF lines).
//
// nodelist.idx: two 4-byte entries, node then net (int16 each): a fixed entry
// (node 6, net -1) and the boss.
//
// nodelist.dat: two 128-byte records, little-endian, texts zero-padded:
//   off size field               off size field
//     0    2 net                 110    8 session password (8 fill it)
//     2    2 node                118    2 real cost
//     4    2 cost                120    2 hub node
//     6   34 system name         122    1 speed / 300
//    40   40 phone number        123    1 modem type
//    80   30 place               124    2 flags (0x0010 for the boss)
//                                126    2 reserved
//
// vellumor.cfg: the reader's 1024-byte configuration record, without personal
// quotes; its layout is the reader's (every offset is named below).
#pragma once

#include <string>

#include "install/point_setup.h"

namespace install {

constexpr size_t kNodelistRecordSize = 128;
constexpr size_t kReaderConfigSize = 1024;

std::string mailerConfig(const PointSetup& setup);
std::string nodelistIndex(const PointSetup& setup);
std::string nodelistData(const PointSetup& setup);
std::string readerConfig(Language language);

// Writes `bytes` as the whole file `dosName`; false when it cannot.
bool writeWholeFile(const std::string& dosName, const std::string& bytes);

}  // namespace install
