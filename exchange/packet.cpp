/*
 * Turns packet bytes into headers and messages, and back. A packet is written as a header from
 * encodePacketHeader, a record from appendPackedMessage for each message, then appendPacketEnd. It
 * is read through PacketReader: readHeader once, then next until it returns false, when error()
 * tells the end from damage. The reader pulls its source in blocks and shares one buffer position
 * among its private methods, so each call goes on where the last one stopped. Fields are loaded
 * and stored at explicit offsets, so the layout of the structs does not matter.
 */
#include "exchange/packet.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/le_bytes.h"

namespace exchange {

using platform::loadI16;
using platform::loadU16;
using platform::storeI16;
using platform::storeU16;

namespace {

constexpr size_t kReadBlock = 64 * 1024;
constexpr size_t kMessageFixedSize = 14;  // type, four address words, attributes, cost

// Turns 0x0001 into 0x0100; the cast drops the bits shifted above the sixteenth.
uint16_t swapBytes(uint16_t v) { return uint16_t((v << 8) | (v >> 8)); }

// Zero bytes are skipped and do not count towards max: "ab", a zero, "cd" with a max of 3 gives
// "abc" and the closing zero. That zero is written even for an empty text, since the reader finds
// the next field by it.
void appendText(std::string& out, std::string_view text, size_t max) {
  size_t kept = 0;
  while (!text.empty() && kept < max) {
    // Runs without a zero byte are copied whole.
    size_t run = std::min(text.find('\0'), text.size());
    run = std::min(run, max - kept);
    out.append(text.data(), run);
    kept += run;
    // Steps over the zero that ended the run as well; min covers the last run, which has none
    // after it.
    text.remove_prefix(std::min(text.size(), run + 1));
  }
  out.push_back('\0');
}

}  // namespace

const char* packetErrorText(PacketError error) {
  switch (error) {
    case PacketError::none: return "no error";
    case PacketError::truncated: return "the packet is truncated";
    case PacketError::notType2: return "not a type-2 packet";
    case PacketError::badMessageType: return "a message record is damaged";
    case PacketError::fieldTooLong: return "a message field runs past its limit";
  }
  return "damaged packet";
}

namespace {

constexpr uint16_t kType22SubVersion = 2;

std::string fixedField(const uint8_t* p, size_t size) {
  const char* text = reinterpret_cast<const char*>(p);
  // A field filled to its last byte has no closing zero, so the search stops at size.
  return std::string(text, strnlen(text, size));
}

// Addresses are in the order zone, net, node, point. The points come from offsets 4 and 6, where
// the other forms keep the year and month, so the date must not be read here; it stays at the
// zeros the caller's reset gave it.
void decodeType22(const uint8_t* p, PacketHeader& h) {
  h.kind = PacketKind::type22;
  h.orig = {loadI16(p + 34), loadI16(p + 20), loadI16(p + 0), loadI16(p + 4)};
  h.dest = {loadI16(p + 36), loadI16(p + 22), loadI16(p + 2), loadI16(p + 6)};
  h.productCode = p[24];
  h.revisionMajor = p[25];
  h.password = fixedField(p + 26, kPasswordSize);
  h.origDomain = fixedField(p + 38, kPacketDomainSize);
  h.destDomain = fixedField(p + 46, kPacketDomainSize);
  std::memcpy(h.productData.data(), p + 54, 4);
}

}  // namespace

PacketError decodePacketHeader(std::span<const uint8_t> bytes, PacketHeader& h) {
  if (bytes.size() < kPacketHeaderSize) return PacketError::truncated;
  const uint8_t* p = bytes.data();
  if (loadU16(p + 18) != 2) return PacketError::notType2;
  // Reset only after both refusals, so a failed decode leaves the caller's header untouched, and a
  // good one keeps nothing from an earlier packet.
  h = PacketHeader{};
  const uint16_t copy = loadU16(p + 40);
  const uint16_t capabilityWord = loadU16(p + 44);
  // A copy of 0x0100 with a word of 0x0001 passes. Two zero words agree as well, but lack bit 0
  // and mean plain type 2. In a type-2.2 header these offsets hold domain text.
  const bool type2Plus = capabilityWord == swapBytes(copy) && (capabilityWord & kCapabilityType2Plus);
  // A type-2 header has the baud rate where type 2.2 has its sub-version; no
  // link runs at 2 baud.
  if (!type2Plus && loadU16(p + 16) == kType22SubVersion) {
    decodeType22(p, h);
    return PacketError::none;
  }
  h.orig.node = loadI16(p + 0);
  h.dest.node = loadI16(p + 2);
  h.year = loadU16(p + 4);
  h.month = loadU16(p + 6);
  h.day = loadU16(p + 8);
  h.hour = loadU16(p + 10);
  h.minute = loadU16(p + 12);
  h.second = loadU16(p + 14);
  h.baud = loadU16(p + 16);
  h.orig.net = loadI16(p + 20);
  h.dest.net = loadI16(p + 22);
  h.productCode = uint16_t(p[24] | (p[42] << 8));
  h.revisionMajor = p[25];
  h.revisionMinor = p[43];
  h.password = fixedField(p + 26, kPasswordSize);
  h.orig.zone = loadI16(p + 34);
  h.dest.zone = loadI16(p + 36);
  h.capabilityWord = capabilityWord;
  std::memcpy(h.productData.data(), p + 54, 4);
  h.kind = type2Plus ? PacketKind::type2Plus : PacketKind::type2;
  // Plain type 2 stops here: the points stay 0 and the bytes from 46 to 53 are not interpreted.
  if (!type2Plus) return PacketError::none;
  // A zero in the second pair of zones keeps what was read from 34 and 36.
  if (int16_t zone = loadI16(p + 46)) h.orig.zone = zone;
  if (int16_t zone = loadI16(p + 48)) h.dest.zone = zone;
  h.orig.point = loadI16(p + 50);
  h.dest.point = loadI16(p + 52);
  // The auxNet style: a point's packet says net -1 and gives its net in auxNet.
  if (h.orig.net == -1 && h.orig.point != 0) h.orig.net = loadI16(p + 38);
  return PacketError::none;
}

void encodePacketHeader(const PacketHeader& h, HeaderStyle style, uint8_t* p) {
  // p must have room for all 58 bytes. Clearing them first also pads a short password with zeros.
  std::memset(p, 0, kPacketHeaderSize);
  storeI16(p + 0, h.orig.node);
  storeI16(p + 2, h.dest.node);
  storeU16(p + 4, uint16_t(h.year));
  storeU16(p + 6, uint16_t(h.month));
  storeU16(p + 8, uint16_t(h.day));
  storeU16(p + 10, uint16_t(h.hour));
  storeU16(p + 12, uint16_t(h.minute));
  storeU16(p + 14, uint16_t(h.second));
  storeU16(p + 16, h.baud);
  storeU16(p + 18, 2);
  // A sender that is not a point writes its real net in either style. For 2:332/100.9 in this
  // style, offset 20 gets -1 and offset 38 gets 332, which decodePacketHeader puts back together.
  bool auxNet = style == HeaderStyle::auxNet && h.orig.point != 0;
  storeI16(p + 20, auxNet ? int16_t(-1) : h.orig.net);
  storeI16(p + 22, h.dest.net);
  p[24] = uint8_t(h.productCode);
  p[25] = h.revisionMajor;
  std::memcpy(p + 26, h.password.data(), std::min(h.password.size(), kPasswordSize));
  storeI16(p + 34, h.orig.zone);
  storeI16(p + 36, h.dest.zone);
  storeI16(p + 38, auxNet ? h.orig.net : int16_t(0));
  storeU16(p + 40, swapBytes(kCapabilityType2Plus));
  p[42] = uint8_t(h.productCode >> 8);
  p[43] = h.revisionMinor;
  storeU16(p + 44, kCapabilityType2Plus);
  // The zones are written a second time because a reader taking the header as plain type 2 knows
  // only the pair at 34 and 36.
  storeI16(p + 46, h.orig.zone);
  storeI16(p + 48, h.dest.zone);
  storeI16(p + 50, h.orig.point);
  storeI16(p + 52, h.dest.point);
  std::memcpy(p + 54, h.productData.data(), 4);
}

void appendPackedMessage(const PackedMessage& m, std::string& out) {
  uint8_t fixed[kMessageFixedSize];
  storeU16(fixed + 0, 2);
  storeI16(fixed + 2, m.origNode);
  storeI16(fixed + 4, m.destNode);
  storeI16(fixed + 6, m.origNet);
  storeI16(fixed + 8, m.destNet);
  storeU16(fixed + 10, m.attributes);
  storeU16(fixed + 12, m.cost);
  out.append(reinterpret_cast<const char*>(fixed), sizeof fixed);
  // The date is a fixed field of 20 bytes.
  char date[kPacketDateSize] = {};
  // At most 19 characters are copied, so the twentieth byte stays the closing zero.
  std::memcpy(date, m.dateTime.data(), std::min(m.dateTime.size(), kPacketDateSize - 1));
  out.append(date, sizeof date);
  appendText(out, m.toName, kPacketNameMax);
  appendText(out, m.fromName, kPacketNameMax);
  appendText(out, m.subject, kPacketSubjectMax);
  // Its own size as the limit means the text is not cut here, but PacketReader refuses one longer
  // than kPacketTextMax.
  appendText(out, m.text, m.text.size());
}

// next() reads these two bytes as a message type of 0, which is its sign to stop.
void appendPacketEnd(std::string& out) { out.append(2, '\0'); }

PacketReader::PacketReader(Source source) : source_(std::move(source)), buffer_(kReadBlock) {}

// An int, so that the byte 255 differs from -1. The source is asked again only when the buffer is
// used up, and an empty source counts as the end.
int PacketReader::byte() {
  if (position_ == filled_) {
    filled_ = source_ ? source_(buffer_.data(), buffer_.size()) : 0;
    position_ = 0;
    if (filled_ == 0) return -1;
  }
  ++consumed_;
  return buffer_[position_++];
}

bool PacketReader::readBytes(uint8_t* out, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    int c = byte();
    if (c < 0) return false;
    out[i] = uint8_t(c);
  }
  return true;
}

// Returns false so that a caller can record the error and leave in one statement.
bool PacketReader::fail(PacketError error) {
  error_ = error;
  return false;
}

// Reads up to and including a zero byte, at most `max` characters before it.
bool PacketReader::readZeroTerminated(std::string& out, size_t max) {
  // A text may span several blocks. Each round drains the buffer, then byte() fetches the next
  // block and gives one character, and the loop returns to copying whole runs.
  out.clear();
  for (;;) {
    // Most of a text lies in the buffer already: copy up to its zero at once.
    if (position_ < filled_) {
      const uint8_t* start = buffer_.data() + position_;
      size_t available = filled_ - position_;
      const void* zero = std::memchr(start, 0, available);
      size_t run = zero ? size_t(static_cast<const uint8_t*>(zero) - start) : available;
      // Tested before the copy, so out does not grow past max. A name of exactly 35 characters
      // passes if its zero follows; a 36th character fails.
      if (out.size() + run > max) return fail(PacketError::fieldTooLong);
      out.append(reinterpret_cast<const char*>(start), run);
      position_ += run;
      consumed_ += run;
      if (zero) {
        ++position_;
        ++consumed_;
        return true;
      }
    }
    int c = byte();
    if (c < 0) return fail(PacketError::truncated);
    if (c == 0) return true;
    if (out.size() == max) return fail(PacketError::fieldTooLong);
    out.push_back(char(c));
  }
}

bool PacketReader::readHeader(PacketHeader& header) {
  uint8_t bytes[kPacketHeaderSize];
  if (!readBytes(bytes, sizeof bytes)) return fail(PacketError::truncated);
  PacketError error = decodePacketHeader(bytes, header);
  if (error != PacketError::none) return fail(error);
  return true;
}

bool PacketReader::next(PackedMessage& m) {
  // After damage the position is no longer known to be at the start of a record, so the error
  // sticks and no more is read.
  if (error_ != PacketError::none) return false;
  uint8_t type[2];
  if (!readBytes(type, 2)) return fail(PacketError::truncated);
  uint16_t messageType = loadU16(type);
  // Nothing marks the reader as finished, so the caller must stop at this false; another call
  // would read on behind the closing zeros.
  if (messageType == 0) return false;  // the end of the packet
  if (messageType != 2) return fail(PacketError::badMessageType);
  // 14 - 2 + 20 = 32 bytes. The type is already consumed, so offsets here are two lower than in
  // the whole record: attributes at 8, not 10.
  uint8_t fixed[kMessageFixedSize - 2 + kPacketDateSize];
  if (!readBytes(fixed, sizeof fixed)) return fail(PacketError::truncated);
  m.origNode = loadI16(fixed + 0);
  m.destNode = loadI16(fixed + 2);
  m.origNet = loadI16(fixed + 4);
  m.destNet = loadI16(fixed + 6);
  m.attributes = loadU16(fixed + 8);
  m.cost = loadU16(fixed + 10);
  const char* date = reinterpret_cast<const char*>(fixed + 12);
  m.dateTime.assign(date, strnlen(date, kPacketDateSize - 1));
  // The order is that of the record, and the first failure stops the rest, leaving m partly
  // filled.
  return readZeroTerminated(m.toName, kPacketNameMax) && readZeroTerminated(m.fromName, kPacketNameMax) &&
         readZeroTerminated(m.subject, kPacketSubjectMax) && readZeroTerminated(m.text, kPacketTextMax);
}

PacketReader memoryPacketReader(std::span<const uint8_t> bytes) {
  // Shared because std::function may copy the lambda, and all copies must advance one position.
  // The bytes themselves are not copied and must outlive the reader.
  auto position = std::make_shared<size_t>(0);
  return PacketReader([bytes, position](uint8_t* data, size_t size) {
    // Once everything is given this is 0, which the reader takes as the end.
    size_t n = std::min(size, bytes.size() - *position);
    std::memcpy(data, bytes.data() + *position, n);
    *position += n;
    return n;
  });
}

}  // namespace exchange
