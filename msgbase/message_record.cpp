#include "msgbase/message_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "msgbase/log.h"
#include "msgbase/pack.h"

namespace msgbase {
namespace {

// Bytes asked for first: the header, its texts and most message texts.
constexpr size_t kFirstRead = 4096;

// Reads a record's bytes one at a time, noting when it runs past them.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  int getByte() {
    if (at_ < bytes_.size()) return bytes_[at_++];
    ranOut_ = true;
    return -1;
  }
  std::span<const uint8_t> rest() const { return bytes_.subspan(at_); }
  void skip(size_t count) { at_ += count; }
  bool ranOut() const { return ranOut_; }
  void setRanOut() { ranOut_ = true; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
  bool ranOut_ = false;
};

template <class Source>
int headerTextFrom(std::string& text, Source& in, size_t count, bool skip) {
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

// The same over bytes in memory, a zero found at once rather than byte by
// byte: every list page and every scan decodes four of these per message.
// Without a `text` the text is only stepped over.
int headerTextAt(std::string* text, Cursor& in, size_t count, bool skip) {
  const std::span<const uint8_t> rest = in.rest();
  const size_t window = std::min(rest.size(), count);
  const auto* chars = reinterpret_cast<const char*>(rest.data());
  if (const void* zero = window ? std::memchr(chars, 0, window) : nullptr) {
    const size_t length = size_t(static_cast<const char*>(zero) - chars);
    if (text) text->assign(chars, length);
    in.skip(length + 1);
    return 0;
  }
  if (text) text->assign(chars, window);
  in.skip(window);
  if (window < count) {
    in.setRanOut();
    return -1;
  }
  if (skip) {
    const std::span<const uint8_t> after = in.rest();
    const void* zero = after.empty() ? nullptr : std::memchr(after.data(), 0, after.size());
    if (zero) {
      in.skip(size_t(static_cast<const uint8_t*>(zero) - after.data()) + 1);
    } else {
      in.skip(after.size());
      in.setRanOut();
    }
  }
  return -1;
}

int headerTextFrom(std::string& text, Cursor& in, size_t count, bool skip) {
  return headerTextAt(&text, in, count, skip);
}

// The text after the header texts, stored by `method`; with a `textLimit`
// below kMaxUnpackedText only that many stored bytes of its start.
Outcome readText(Cursor& in, uint16_t method, size_t textLimit, std::string& text) {
  textLimit = std::min(textLimit, kMaxUnpackedText);
  switch (method) {
    case kMethodPlain:
      headerTextFrom(text, in, std::min(kPlainTextMax, textLimit), false);
      return Done{};
    case kMethodPacked: {
      std::span<const uint8_t> packed = in.rest();
      // Only the start of the text is wanted: no more bytes than that are unpacked.
      const bool start = textLimit < kMaxUnpackedText && packed.size() > textLimit;
      if (start) packed = packed.first(textLimit);
      const size_t consumed = unpackText(packed, text);
      // Unpacking that used every byte without reaching the closing zero or
      // the length limit may have been cut by the end of the bytes.
      if (!start && consumed == packed.size() && (packed.empty() || packed.back() != 0) &&
          text.size() < kMaxUnpackedText)
        in.setRanOut();
      return Done{};
    }
    default:
      return refusal(Status::damaged, "unknown compression method");
  }
}

void readTexts(Cursor& in, RecordHeaderTexts& texts) {
  headerTextFrom(texts.date, in, kDateMax, true);
  headerTextFrom(texts.toName, in, kNameMax, true);
  headerTextFrom(texts.fromName, in, kNameMax, true);
  headerTextFrom(texts.subject, in, kSubjectMax, true);
}

// The binary header; a header cut by the end of the bytes reads as zeros
// where it is missing.
MessageHeader readHeader(Cursor& in) {
  std::array<uint8_t, kMessageHeaderSize> bytes{};
  std::span<const uint8_t> rest = in.rest();
  const size_t got = std::min(rest.size(), bytes.size());
  std::copy_n(rest.begin(), got, bytes.begin());
  in.skip(got);
  if (got < bytes.size()) in.setRanOut();
  MessageHeader header;
  header.load(bytes.data());
  return header;
}

// Decodes one record from the bytes that `bytesFrom` gives from its start,
// asking for more while the decoding runs past them and the file has more.
template <class Decode>
auto decodeGrowing(const RecordBytes& bytesFrom, Decode&& decode) {
  for (size_t wanted = kFirstRead;; wanted *= 2) {
    std::span<const uint8_t> bytes = bytesFrom(wanted);
    Cursor in(bytes);
    auto decoded = decode(in);
    if (!in.ranOut() || bytes.size() < wanted) return decoded;
  }
}

}  // namespace

int readHeaderText(std::string& text, platform::File& in, size_t count, bool skip) {
  return headerTextFrom(text, in, count, skip);
}

RecordBytes fileBytesFrom(platform::File& file, int32_t textOffset) {
  auto buffer = std::make_shared<std::vector<uint8_t>>();
  return [&file, textOffset, buffer](size_t wanted) {
    buffer->resize(wanted);
    const size_t got = file.seek(textOffset) ? file.read(buffer->data(), wanted) : 0;
    return std::span<const uint8_t>(buffer->data(), got);
  };
}

RecordHeaderTexts decodeRecordHeaderTexts(const RecordBytes& bytesFrom) {
  return decodeGrowing(bytesFrom, [](Cursor& in) {
    RecordHeaderTexts texts;
    texts.attributes = readHeader(in).attributes;
    if (!in.ranOut()) readTexts(in, texts);
    return texts;
  });
}

Outcome decodeRecordInto(const RecordBytes& bytesFrom, size_t textLimit, MessageRecord& record) {
  return decodeGrowing(bytesFrom, [textLimit, &record](Cursor& in) -> Outcome {
    record.header = readHeader(in);
    headerTextFrom(record.date, in, kDateMax, true);
    headerTextFrom(record.toName, in, kNameMax, true);
    headerTextFrom(record.fromName, in, kNameMax, true);
    headerTextFrom(record.subject, in, kSubjectMax, true);
    return readText(in, record.header.method, textLimit, record.text);
  });
}

Result<MessageRecord> decodeRecord(const RecordBytes& bytesFrom, size_t textLimit) {
  MessageRecord record;
  if (Outcome decoded = decodeRecordInto(bytesFrom, textLimit, record); !decoded) return decoded.refusal();
  return record;
}

Result<std::string> decodeTextStart(const RecordBytes& bytesFrom, size_t textLimit) {
  return decodeGrowing(bytesFrom, [textLimit](Cursor& in) -> Result<std::string> {
    const MessageHeader header = readHeader(in);
    for (size_t count : {kDateMax, kNameMax, kNameMax, kSubjectMax}) headerTextAt(nullptr, in, count, true);
    std::string text;
    if (Outcome read = readText(in, header.method, textLimit, text); !read) return read.refusal();
    return text;
  });
}

Result<MessageRecord> readRecordAt(platform::File& textFile, int32_t textOffset) {
  return decodeRecord(fileBytesFrom(textFile, textOffset));
}

RecordHeaderTexts readRecordHeaderTexts(platform::File& textFile, int32_t textOffset) {
  return decodeRecordHeaderTexts(fileBytesFrom(textFile, textOffset));
}

MessageRecord readMessageRecord(Base& base, platform::File& textFile, int32_t textOffset) {
  return valueOrExit(base, readRecordAt(textFile, textOffset));
}

}  // namespace msgbase
