#include "msgbase/record_encoding.h"

#include <initializer_list>

#include "msgbase/pack.h"

namespace msgbase {
namespace {

// Longest header texts the format holds (their fields end with a zero).
constexpr size_t kStoredDateMax = 19;
constexpr size_t kStoredNameMax = 35;
constexpr size_t kStoredSubjectMax = 71;

// A header text as stored: up to a zero byte, without LF, at most `max` characters.
std::string headerText(std::string_view text, size_t max) {
  std::string stored;
  for (char c : text.substr(0, text.find('\0')))
    if (c != '\n' && stored.size() < max) stored.push_back(c);
  return stored;
}

// Text written straight into the packed stream: bytes below 0x80 stand for
// themselves there, and the others take the two-byte escape, so the text reads
// back unchanged.
void appendUnpacked(std::string& out, std::string_view text) {
  for (char c : text) {
    auto byte = uint8_t(c);
    if (byte == 0) continue;
    if (byte >= 0x80) {
      out.push_back(char(0x80));
      out.push_back(char(byte - 127));
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

EncodedRecord encodeRecord(const CompleteMessage& message) {
  EncodedRecord encoded;
  MessageHeader header = message.header;
  header.method = kMethodPacked;
  encoded.storedTo = headerText(message.toName, kStoredNameMax);
  std::string& bytes = encoded.bytes;
  bytes.assign(kMessageHeaderSize, '\0');
  header.store(reinterpret_cast<uint8_t*>(bytes.data()));
  for (const std::string& field : {headerText(message.date, kStoredDateMax), encoded.storedTo,
                                   headerText(message.fromName, kStoredNameMax),
                                   headerText(message.subject, kStoredSubjectMax)}) {
    bytes += field;
    bytes += '\0';
  }
  appendUnpacked(bytes, message.leadingLines);
  packText(message.text, bytes);
  encoded.index.status = message.status;
  encoded.index.replyTo = message.replyTo;
  encoded.index.nextReply = message.nextReply;
  return encoded;
}

}  // namespace msgbase
