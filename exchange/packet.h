// FidoNet packets: a 58-byte header, then packed messages, then two zero
// bytes. All integers little-endian.
//
// Header of type 2+ (the form both 4D styles share), also read as the plain
// type 2 it extends:
//    0 origNode   2 destNode   4 year  6 month (0-11)  8 day  10 hour
//   12 minute    14 second    16 baud 18 packet type (2)
//   20 origNet (-1 from a point in the "auxNet" style)   22 destNet
//   24 product code, low byte   25 revision, major
//   26 password, 8 bytes, zero-padded (not always zero-terminated)
//   34 origZone  36 destZone   38 auxNet (the point's net in the "auxNet" style)
//   40 capability word, byte-swapped copy   42 product code, high byte
//   43 revision, minor   44 capability word   46 origZone   48 destZone
//   50 origPoint 52 destPoint  54 product data, 4 bytes
// The point fields count only when the capability word and its swapped copy
// agree and announce type 2+ (bit 0); otherwise the header is read as a plain
// type-2 one (zones from 34/36 when set, no points). A plain type-2 header for
// a point names it by its fake net: net = the fake net, node = the point.
//
// Header of type 2.2, the one with domains, told by a 2 in the baud field:
//    0 origNode   2 destNode   4 origPoint  6 destPoint  8 reserved, 8 bytes
//   16 sub-version (2)  18 packet type (2)  20 origNet  22 destNet
//   24 product code  25 revision  26 password, 8 bytes  34 origZone  36 destZone
//   38 origDomain, 8 bytes  46 destDomain, 8 bytes  54 product data, 4 bytes
// It carries no date.
//
// Packed message:
//    0 message type (2)  2 origNode  4 destNode  6 origNet  8 destNet
//   10 attributes       12 cost     14 date and time, 20 bytes, zero-terminated
//   34 addressee (at most 35 characters and a zero), sender (same), subject
//      (at most 71 and a zero), text (zero-terminated, no length limit here).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "msgbase/message_index.h"
#include "msgbase/net_address.h"

namespace exchange {

constexpr size_t kPacketHeaderSize = 58;
constexpr size_t kPasswordSize = 8;
constexpr size_t kPacketDateSize = 20;  // "DD MMM YY  HH:MM:SS" and a zero
constexpr size_t kPacketNameMax = 35;
constexpr size_t kPacketSubjectMax = 71;
// Longest message text a packet may carry before it counts as damaged: far
// beyond any real message, it bounds the memory one message takes.
constexpr size_t kPacketTextMax = 4 * 1024 * 1024;
constexpr uint16_t kCapabilityType2Plus = 0x0001;

// The attribute bits a packed message carries from one system to the next:
// what it asks of its addressee. The others say what became of it on the
// system that holds it (sent, local, in transit, hold, ...).
constexpr uint16_t kTransitAttributes = msgbase::kAttrPrivate | msgbase::kAttrFileAttached |
                                        msgbase::kAttrFileRequest | msgbase::kAttrReturnReceiptRequest |
                                        msgbase::kAttrIsReturnReceipt | msgbase::kAttrAuditRequest |
                                        msgbase::kAttrFileUpdateRequest;

// How a point writes its address into a type-2+ header.
enum class HeaderStyle {
  origPoint,  // origNet is the real net; origPoint carries the point
  auxNet,     // origNet -1, the real net in auxNet
};

// The form a header was read in.
enum class PacketKind { type2, type2Plus, type22 };
constexpr size_t kPacketDomainSize = 8;  // a type-2.2 domain field

struct PacketHeader {
  msgbase::NetAddress orig;
  msgbase::NetAddress dest;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;  // month 0-11
  uint16_t baud = 0;
  uint16_t productCode = 0;  // low byte at 24, high byte at 42
  uint8_t revisionMajor = 0, revisionMinor = 0;
  std::string password;  // at most 8 characters
  uint16_t capabilityWord = 0;  // as read; written as kCapabilityType2Plus
  std::array<uint8_t, 4> productData{};
  PacketKind kind = PacketKind::type2Plus;
  std::string origDomain, destDomain;  // type 2.2 only, at most 8 characters
  bool operator==(const PacketHeader&) const = default;
};

// Why a packet cannot be read.
enum class PacketError {
  none,
  truncated,      // the file ends inside the header or a message, or without the closing zeros
  notType2,       // the header's packet type is not 2
  badMessageType, // a message record does not start with type 2
  fieldTooLong,   // a name or subject without its zero, or a text beyond kPacketTextMax
};
const char* packetErrorText(PacketError error);

// Reads a header. A packet type other than 2 gives notType2.
PacketError decodePacketHeader(std::span<const uint8_t> bytes, PacketHeader& header);
// Writes the 58 header bytes of type 2+ in the given style.
void encodePacketHeader(const PacketHeader& header, HeaderStyle style, uint8_t* bytes);

struct PackedMessage {
  int16_t origNode = 0, destNode = 0, origNet = 0, destNet = 0;
  uint16_t attributes = 0;
  uint16_t cost = 0;
  std::string dateTime;  // at most 19 characters
  std::string toName, fromName, subject;
  std::string text;  // as carried: CR line ends, no terminating zero
  bool operator==(const PackedMessage&) const = default;
};

// Appends a message record. Texts are cut to what their fields hold; a zero
// byte inside a text would end it early, so zero bytes are left out.
void appendPackedMessage(const PackedMessage& message, std::string& out);
// The two zero bytes that end every packet.
void appendPacketEnd(std::string& out);

// Reads a packet from a source of bytes, one message at a time, holding no
// more than one message and a read buffer: a packet of any size reads in
// bounded memory. `read` fills up to `size` bytes and returns how many it gave
// (0 at the end).
class PacketReader {
 public:
  using Source = std::function<size_t(uint8_t* data, size_t size)>;
  explicit PacketReader(Source source);

  // Reads the header; false with error() set when it cannot be read.
  bool readHeader(PacketHeader& header);
  // The next message: true with `message` filled; false at the end of the
  // packet (error() none) or at damage (error() set).
  bool next(PackedMessage& message);
  PacketError error() const { return error_; }
  // Bytes consumed so far.
  uint64_t offset() const { return consumed_; }

 private:
  int byte();  // -1 at the end
  bool readBytes(uint8_t* out, size_t size);
  bool readZeroTerminated(std::string& out, size_t max);
  bool fail(PacketError error);

  Source source_;
  std::vector<uint8_t> buffer_;
  size_t position_ = 0, filled_ = 0;
  uint64_t consumed_ = 0;
  PacketError error_ = PacketError::none;
};

// A reader over bytes held in memory (tests, the fuzz target).
PacketReader memoryPacketReader(std::span<const uint8_t> bytes);

}  // namespace exchange
