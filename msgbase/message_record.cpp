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

namespace {

void readTexts(platform::File& in, RecordHeaderTexts& texts) {
  readHeaderText(texts.date, in, kDateMax, true);
  readHeaderText(texts.toName, in, kNameMax, true);
  readHeaderText(texts.fromName, in, kNameMax, true);
  readHeaderText(texts.subject, in, kSubjectMax, true);
}

}  // namespace

RecordHeaderTexts readRecordHeaderTexts(platform::File& textFile, int32_t textOffset) {
  RecordHeaderTexts texts;
  std::array<uint8_t, kMessageHeaderSize> bytes;
  if (textFile.seek(textOffset) && textFile.readExact(bytes.data(), bytes.size())) readTexts(textFile, texts);
  return texts;
}

Result<MessageRecord> readRecordAt(platform::File& textFile, int32_t textOffset) {
  MessageRecord record;
  std::array<uint8_t, kMessageHeaderSize> bytes{};
  if (textFile.seek(textOffset)) textFile.read(bytes.data(), bytes.size());
  record.header.load(bytes.data());
  RecordHeaderTexts texts;
  readTexts(textFile, texts);
  record.date = std::move(texts.date);
  record.toName = std::move(texts.toName);
  record.fromName = std::move(texts.fromName);
  record.subject = std::move(texts.subject);
  switch (record.header.method) {
    case kMethodPlain:
      readHeaderText(record.text, textFile, kPlainTextMax, false);
      break;
    case kMethodPacked:
      record.text = unpackText(textFile);
      break;
    default:
      return refusal(Status::damaged, "unknown compression method");
  }
  return record;
}

MessageRecord readMessageRecord(Base& base, platform::File& textFile, int32_t textOffset) {
  return valueOrExit(base, readRecordAt(textFile, textOffset));
}

}  // namespace msgbase
