/*
 * Builds the contents of the point's configuration files in memory and writes finished contents to
 * disk. The mailer's configuration is text with DOS line ends; the nodelist pair and the reader's
 * configuration are binary. The binary ones start as zero-filled strings of their full size, into
 * which the put helpers store values at fixed offsets, so a byte that is not set stays 0. The two
 * nodelist functions must agree with each other, since both describe the same two entries in the
 * same order.
 */
#include "install/point_files.h"

#include <algorithm>
#include <cstring>

#include "install/choices.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/le_bytes.h"

namespace install {
namespace {

using platform::format;

// Texts zero-terminated and zero-padded in `size` bytes; one that fills the
// field has no terminator.
void putText(std::string& record, size_t offset, size_t size, std::string_view text) {
  // Copies no terminator: the zeros after a short text come from the record's own fill, so a field
  // should be written once, into a fresh record. Nothing checks the offset, and the caller must
  // keep offset + size inside the record.
  std::memcpy(record.data() + offset, text.data(), std::min(size, text.size()));
}

// Stores two bytes, the low one first, whatever the host's byte order: 332 (0x014C) becomes 4C 01.
void putI16(std::string& record, size_t offset, int16_t value) {
  platform::storeI16(reinterpret_cast<uint8_t*>(record.data()) + offset, value);
}

void putU16(std::string& record, size_t offset, uint16_t value) {
  platform::storeU16(reinterpret_cast<uint8_t*>(record.data()) + offset, value);
}

}  // namespace

// Optional settings are left out entirely when empty or 0, rather than written without a value.
std::string mailerConfig(const PointSetup& s) {
  std::string text;
  auto line = [&](const std::string& content) { text += content + "\r\n"; };
  line("; Configuration file created by SEFRIN");
  line(kMailerConfigCredit);
  line(format("Port %d", s.port));
  line(format("Baud %u", unsigned(s.speed)));
  line("Carrier 80");
  if (s.lockedPort) line("LockBaud");
  line("Init " + s.initString);
  line("Terminit " + s.terminalInit);
  line(std::string("Prefix ATD") + s.dialMode);
  line("PreDial `");
  line("PreInit |v``^``");
  line("StatusLog Point.Log");
  line("LogLevel 5");
  line("Gong");
  line("Downloads In");
  if (!s.tempDir.empty()) line("SwapDir " + s.tempDir);
  line("System " + s.systemName);
  line("Sysop " + s.userName);
  line("Banner " + s.banner);
  // Only numbers go through format; the domain and the other texts are appended, so a percent sign
  // in them stays as it is.
  line(format("Address %d:%d/%d.%d@", s.zone, s.net, s.node, s.point) + s.domain);
  if (s.fakeNet != 0) line(format("PrivateNet %d", s.fakeNet));
  // The boss has the point's own address with point 0: for 2:332/100.7 it is 2:332/100.0.
  line(format("Boss %d:%d/%d.0@", s.zone, s.net, s.node) + s.domain);
  line("BossPhone " + s.bossPhone);
  if (!s.sessionPassword.empty()) line("BossPwd " + s.sessionPassword);
  line("Version6");
  line("NoZones");
  line("Netfile In");
  line("Hold Out");
  line("Reader Vellumor");
  line("Janusbaud 2400");
  line("JanusOK /Rel");
  line("JanusOK /Arq/V32");
  line("JanusOK /V32");
  line("BoxType 2");
  return text;
}

// Two entries of four bytes, node before net, which is the reverse of the data records. Their
// order is that of the records in nodelistData: first the fixed entry -1/6, then the boss.
std::string nodelistIndex(const PointSetup& s) {
  std::string bytes(8, '\0');
  putI16(bytes, 0, 6);
  putI16(bytes, 2, -1);
  putI16(bytes, 4, s.node);
  putI16(bytes, 6, s.net);
  return bytes;
}

std::string nodelistData(const PointSetup& s) {
  std::string fixed(kNodelistRecordSize, '\0');
  putI16(fixed, 0, -1);
  putI16(fixed, 2, 6);
  putText(fixed, 6, 34, "Sefrin");

  std::string boss(kNodelistRecordSize, '\0');
  putI16(boss, 0, s.net);
  putI16(boss, 2, s.node);
  putI16(boss, 4, 1);
  putText(boss, 6, 34, "My Boss");
  // Cut to 39 so that the 40-byte field keeps a terminator. The password field below has no such
  // cut, and one of eight characters fills it to the end.
  putText(boss, 40, 40, s.bossPhone.substr(0, 39));
  putText(boss, 80, 30, "Somewhere");
  putText(boss, 110, 8, s.sessionPassword);
  putI16(boss, 118, 1);
  // The speed is kept in units of 300 in one byte: 2400 gives 8. The step through uint8_t keeps
  // values above 127, such as 38400 / 300 = 128, as plain unsigned bytes.
  boss[122] = char(uint8_t(s.speed / 300));
  putU16(boss, 124, 0x0010);
  return fixed + boss;
}

std::string readerConfig(Language language) {
  std::string r(kReaderConfigSize, '\0');
  // Five command slots of 60 bytes fill 0 to 299, and the quote texts follow at 300. A change of
  // this size would shift the slots into fields whose offsets are written out below.
  constexpr size_t kEditorSlot = 60;
  putText(r, 0 * kEditorSlot, kEditorSlot, "edlin <com1: >com1:");
  for (size_t slot = 1; slot <= 3; ++slot) putText(r, slot * kEditorSlot, kEditorSlot, "Quicked");
  putText(r, 4 * kEditorSlot, kEditorSlot, kMessageEditorCommand);
  putText(r, 300, 120, "You, %1, on %3 wrote:");  // quotePreamble
  putText(r, 420, 10, "%0>");                     // quoteString
  r[430] = 1;                                     // reserved, written as 1
  r[431] = 1;                                     // tearlineStyle
  r[432] = 1;                                     // showKludges
  // screenLength and screenWidth 0: the reader's screen follows the terminal
  // (a DOS configuration always holds a real size there).
  putI16(r, 433, 0);                              // screenLength
  putI16(r, 435, 0);                              // screenWidth
  putText(r, 437, 64, "less");                    // viewerCommand: a pager this platform has
  r[501] = 1;                                     // viewerUse: when invoked
  r[502] = char(-1);                              // beepMode: always
  r[503] = 0;                                     // initialUser
  putI16(r, 504, -1);                             // initialArea: ask
  r[506] = 1;                                     // directVideo
  r[507] = 0;                                     // mouseParkPosition
  putU16(r, 652, 0x0081);                         // defaultNetmailFlags: private, kill/sent
  r[654] = 0;                                     // areaChangeMode
  // One byte per colour, from 655 to 674; the next field starts at 675, so the table has to keep
  // exactly 20 entries.
  static const uint8_t kColours[20] = {0, 14, 15, 7, 12, 3, 2, 10, 7, 7, 0, 4, 14, 7, 0, 1, 0, 10, 7, 3};
  for (size_t i = 0; i < 20; ++i) r[655 + i] = char(kColours[i]);
  r[675] = 1;                                     // quoteKludges
  r[676] = language == Language::italian ? 1 : 0;
  // Two of the three version numbers are set here; the closing 0 comes from the zero fill.
  r[1021] = 1;                                    // formatVersion 1, 5, 0
  r[1022] = 5;
  return r;
}

// The steps stop at the first failure. The result of close counts too, because a write error may
// show up only when the last data goes out.
bool writeWholeFile(const std::string& dosName, const std::string& bytes) {
  platform::File file = platform::File::open(dosName, platform::FileMode::create);
  return file && file.write(bytes.data(), bytes.size()) && file.close();
}

}  // namespace install
