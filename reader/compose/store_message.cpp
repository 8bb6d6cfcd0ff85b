/*
 * Copies a composed message into the request the base's writer takes, then narrows the writer's
 * status to the few outcomes the caller tells apart. The body is not passed along: the request
 * only names the text file, which must be written beforehand.
 */
#include "reader/compose/store_message.h"

#include "msgbase/message_index.h"
#include "msgbase/message_writer.h"
#include "platform/format.h"

namespace reader {

std::string programText(const ReaderConfig& config) {
  if (config.tearlineStyle != 0) return {};
  return platform::format("Vellumor %d.%02d", kReaderVersionMajor, kReaderVersionMinor);
}

StoreResult storeComposedMessage(Session& session, const ComposedMessage& message, int slot) {
  msgbase::MessageToWrite toWrite;
  toWrite.area = message.area;
  toWrite.textFile = kMessageTextFile;
  toWrite.fromName = message.sender;
  toWrite.toName = message.recipient;
  toWrite.subject = message.subject;
  toWrite.attributes = uint16_t(message.attributes & ~msgbase::kAttrSent);
  toWrite.destination = message.destination;
  toWrite.internetAddress = message.internetAddress;
  toWrite.programText = programText(session.config);
  toWrite.quiet = true;
  // A link to the answered message is set only for a new message (slot -1) in the same area; a
  // reply stored in another area goes without it.
  if (message.answeredArea == message.area && slot == -1) {
    toWrite.answers = message.answered;
    toWrite.answersIdentity = message.answeredIdentity;
  }
  const msgbase::Result<int> stored = msgbase::storeMessage(session.base, toWrite, slot);
  switch (stored.status()) {
    case msgbase::Status::ok: return StoreResult::stored;
    case msgbase::Status::textTooLong: return StoreResult::tooLong;
    case msgbase::Status::areaFull: return StoreResult::areaFull;
    case msgbase::Status::unreadableInput: return StoreResult::unreadableText;
    // Every status without a case of its own is reported as a write failure.
    default: return StoreResult::writeFailed;
  }
}

}  // namespace reader
