// Arbitrary bytes taken as a FidoNet packet: the header and every message are
// read until the end or the first damage. Each message read must encode and
// read back to the same fields, and the reader never consumes more than it
// was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "exchange/packet.h"
#include "fuzz/fuzz_support.h"

namespace {

void requireRoundTrip(const exchange::PackedMessage& message) {
  std::string bytes;
  exchange::appendPackedMessage(message, bytes);
  exchange::appendPacketEnd(bytes);
  auto reader = exchange::memoryPacketReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  exchange::PackedMessage again;
  fuzz::require(reader.next(again), "a message read does not read back");
  fuzz::require(again == message, "a message changed on its way through the writer");
  fuzz::require(!reader.next(again) && reader.error() == exchange::PacketError::none, "the packet end is not read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto reader = exchange::memoryPacketReader(std::span<const uint8_t>(data, size));
  exchange::PacketHeader header;
  if (!reader.readHeader(header)) return 0;
  uint8_t encoded[exchange::kPacketHeaderSize];
  exchange::encodePacketHeader(header, exchange::HeaderStyle::auxNet, encoded);
  exchange::PacketHeader again;
  fuzz::require(exchange::decodePacketHeader(encoded, again) == exchange::PacketError::none, "header does not read back");
  fuzz::require(again.orig == header.orig && again.dest == header.dest && again.password == header.password,
          "header addresses changed on their way through the writer");
  exchange::PackedMessage message;
  while (reader.next(message)) {
    fuzz::require(message.text.find('\0') == std::string::npos, "zero inside a text");
    requireRoundTrip(message);
  }
  fuzz::require(reader.offset() <= size, "read beyond the input");
  return 0;
}
