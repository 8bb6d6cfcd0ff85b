#include "msgbase/message_record.h"

#include <array>

#include "msgbase/log.h"
#include "msgbase/pack.h"

namespace msgbase {

int readHeaderText(std::string& text, platform::File& in, size_t count, bool skip) {
  text.clear();
  while (text.size() < count) {
    int c = in.getByte();
    if (c == 0) return 0;
    if (c < 0) return -1;
    text.push_back(char(c));
  }
  if (skip) {
    int c;
    do c = in.getByte();
    while (c > 0);
  }
  return -1;
}

MessageRecord readMessageRecord(Base& base, platform::File& textFile, int32_t textOffset) {
  MessageRecord record;
  std::array<uint8_t, kMessageHeaderSize> bytes{};
  if (textFile.seek(textOffset)) textFile.read(bytes.data(), bytes.size());
  record.header.load(bytes.data());
  readHeaderText(record.date, textFile, kDateMax, true);
  readHeaderText(record.toName, textFile, kNameMax, true);
  readHeaderText(record.fromName, textFile, kNameMax, true);
  readHeaderText(record.subject, textFile, kSubjectMax, true);
  switch (record.header.method) {
    case kMethodPlain:
      readHeaderText(record.text, textFile, kPlainTextMax, false);
      break;
    case kMethodPacked:
      record.text = unpackText(textFile);
      break;
    default:
      fatalError(base, "unknown compression method");
  }
  return record;
}

}  // namespace msgbase
