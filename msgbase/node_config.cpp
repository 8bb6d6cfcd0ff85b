/*
 * Converts the node configuration between its 1293-byte disk record and a NodeConfig. Both
 * directions share one table of byte offsets, so a field is read and written at the same place.
 * Values are copied as they stand, and each byte of the record belongs to some field, so decoding
 * and then encoding gives the same bytes back.
 */
#include "msgbase/node_config.h"

#include "platform/le_bytes.h"

namespace msgbase {

using platform::loadI16;
using platform::loadU16;
using platform::storeI16;
using platform::storeU16;

namespace {

// Each offset is the one before plus that field's width: logFile at 282 takes 64 bytes, so
// logLevel sits at 346. Widening one field shifts all that follow and breaks existing files.
constexpr size_t kAkasAt = 0;
constexpr size_t kFakeNetAt = 280;
constexpr size_t kLogFileAt = 282;
constexpr size_t kLogLevelAt = 346;
constexpr size_t kLogStyleAt = 347;
constexpr size_t kBaseDirAt = 348;
constexpr size_t kAreaCountAt = 412;
constexpr size_t kUsersAt = 414;
constexpr size_t kInboundAt = 694;
constexpr size_t kOutboundAt = 758;
constexpr size_t kPackerDirAt = 822;
constexpr size_t kTempDirAt = 886;
constexpr size_t kRemoveFlagsAt = 950;
constexpr size_t kPackerProgramAt = 951;
constexpr size_t kPackerArgsAt = 964;
constexpr size_t kAttachDirAt = 1004;
constexpr size_t kAttachMailerAt = 1068;
constexpr size_t kAttachPackingAt = 1069;
constexpr size_t kTearlineAt = 1070;
constexpr size_t kReceiptFileAt = 1090;
constexpr size_t kGhostwriterAt = 1154;
constexpr size_t kGatewayFlagsAt = 1189;
constexpr size_t kGatewayOutAt = 1190;
constexpr size_t kGatewayInAt = 1196;
constexpr size_t kReservedAt = 1202;
constexpr size_t kAuxProgramAt = 1240;
constexpr size_t kAuxArgsAt = 1253;
// These stop the build when the record size, the number of akas or the number of users no longer
// agrees with the offsets, for example 414 + 8 * 35 = 694.
static_assert(kAuxArgsAt + 40 == kNodeConfigSize);
static_assert(kAkasAt + kAkaCount * kAddressEntrySize == kFakeNetAt);
static_assert(kUsersAt + kUserCount * kUserNameField == kInboundAt);

// Three int16 values lie two bytes apart, so gatewayOut takes 1190 to 1195 and gatewayIn follows
// directly at 1196.
void loadGateway(const uint8_t* p, GatewayAddress& g) {
  for (int i = 0; i < 3; ++i) g[i] = loadI16(p + 2 * i);
}
void storeGateway(uint8_t* p, const GatewayAddress& g) {
  for (int i = 0; i < 3; ++i) storeI16(p + 2 * i, g[i]);
}

}  // namespace

// The caller must supply kNodeConfigSize readable bytes, as no length is passed in.
void decodeNodeConfig(const uint8_t* b, NodeConfig& c) {
  for (int i = 0; i < kAkaCount; ++i) c.akas[i].load(b + kAkasAt + i * kAddressEntrySize);
  c.fakeNet = loadI16(b + kFakeNetAt);
  c.logFile.load(b + kLogFileAt);
  // The cast restores the sign: byte 0xFF becomes -1, a level below 0.
  c.logLevel = int8_t(b[kLogLevelAt]);
  c.logStyle = b[kLogStyleAt];
  c.baseDir.load(b + kBaseDirAt);
  c.areaCount = loadU16(b + kAreaCountAt);
  for (int i = 0; i < kUserCount; ++i) c.users[i].load(b + kUsersAt + i * kUserNameField);
  c.inboundDir.load(b + kInboundAt);
  c.outboundDir.load(b + kOutboundAt);
  c.packerDir.load(b + kPackerDirAt);
  c.tempDir.load(b + kTempDirAt);
  c.removeFlags = b[kRemoveFlagsAt];
  c.packerProgram.load(b + kPackerProgramAt);
  c.packerArgs.load(b + kPackerArgsAt);
  c.attachDir.load(b + kAttachDirAt);
  c.attachMailer = b[kAttachMailerAt];
  c.attachPacking = b[kAttachPackingAt];
  c.tearline.load(b + kTearlineAt);
  c.receiptFile.load(b + kReceiptFileAt);
  c.ghostwriter.load(b + kGhostwriterAt);
  c.gatewayFlags = b[kGatewayFlagsAt];
  loadGateway(b + kGatewayOutAt, c.gatewayOut);
  loadGateway(b + kGatewayInAt, c.gatewayIn);
  platform::loadBytes(b + kReservedAt, c.reserved);
  c.auxProgram.load(b + kAuxProgramAt);
  c.auxArgs.load(b + kAuxArgsAt);
}

// The buffer is not cleared first, so a field left out here would leave whatever bytes the
// caller's buffer held.
void encodeNodeConfig(const NodeConfig& c, uint8_t* b) {
  for (int i = 0; i < kAkaCount; ++i) c.akas[i].store(b + kAkasAt + i * kAddressEntrySize);
  storeI16(b + kFakeNetAt, c.fakeNet);
  c.logFile.store(b + kLogFileAt);
  b[kLogLevelAt] = uint8_t(c.logLevel);
  b[kLogStyleAt] = c.logStyle;
  c.baseDir.store(b + kBaseDirAt);
  storeU16(b + kAreaCountAt, c.areaCount);
  for (int i = 0; i < kUserCount; ++i) c.users[i].store(b + kUsersAt + i * kUserNameField);
  c.inboundDir.store(b + kInboundAt);
  c.outboundDir.store(b + kOutboundAt);
  c.packerDir.store(b + kPackerDirAt);
  c.tempDir.store(b + kTempDirAt);
  b[kRemoveFlagsAt] = c.removeFlags;
  c.packerProgram.store(b + kPackerProgramAt);
  c.packerArgs.store(b + kPackerArgsAt);
  c.attachDir.store(b + kAttachDirAt);
  b[kAttachMailerAt] = c.attachMailer;
  b[kAttachPackingAt] = c.attachPacking;
  c.tearline.store(b + kTearlineAt);
  c.receiptFile.store(b + kReceiptFileAt);
  c.ghostwriter.store(b + kGhostwriterAt);
  b[kGatewayFlagsAt] = c.gatewayFlags;
  storeGateway(b + kGatewayOutAt, c.gatewayOut);
  storeGateway(b + kGatewayInAt, c.gatewayIn);
  // Carried through unread, so saving a configuration does not lose what these 38 bytes held.
  platform::storeBytes(b + kReservedAt, c.reserved);
  c.auxProgram.store(b + kAuxProgramAt);
  c.auxArgs.store(b + kAuxArgsAt);
}

const char* sizeClassName(uint16_t areaCount) {
  switch (areaCount) {
    case 64: return "TINY";
    case 256: return "SMALL";
    case 1024: return "MEDIUM";
    case 4096: return "LARGE";
    case 32768: return "EXTRA-LARGE";
  }
  return "???";
}

}  // namespace msgbase
