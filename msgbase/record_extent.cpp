#include "msgbase/record_extent.h"

#include <array>

#include "msgbase/message_record.h"

namespace msgbase {
namespace {

// Reads a record forwards in blocks, counting its bytes.
class RecordReader {
 public:
  explicit RecordReader(platform::File& file) : file_(file) {}

  int64_t length() const { return length_; }

  // The next byte, or -1 at the end of the file.
  int next() {
    if (position_ == filled_) {
      filled_ = file_.read(block_.data(), block_.size());
      position_ = 0;
      if (filled_ == 0) return -1;
    }
    ++length_;
    return block_[position_++];
  }

  // Reads up to and including the next zero byte, keeping the first
  // kDateMax characters before it in `text` when given; false at the end of
  // the file.
  bool throughZero(std::string* text = nullptr) {
    for (int c = next(); c != -1; c = next()) {
      if (c == 0) return true;
      if (text && text->size() < kDateMax) text->push_back(char(c));
    }
    return false;
  }

  // Reads a packed text through the zero that ends it; false at the end of the file.
  bool throughPackedText() {
    for (int c = next(); c != -1; c = next()) {
      if (c == 0) return true;
      if (c == 0x80) {
        const int value = next();
        if (value == -1) return false;
        if (value == 0) return true;  // an escape of nothing ends the text, as the unpacker reads it
      }
    }
    return false;
  }

 private:
  platform::File& file_;
  std::array<uint8_t, 8192> block_{};
  size_t position_ = 0;
  size_t filled_ = 0;
  int64_t length_ = 0;
};

}  // namespace

std::optional<MeasuredRecord> measureRecord(platform::File& text, int64_t offset) {
  const int64_t size = text.size();
  if (offset < 0 || offset + int64_t(kMessageHeaderSize) > size || !text.seek(offset)) return std::nullopt;
  RecordReader reader(text);
  std::array<uint8_t, kMessageHeaderSize> header;
  for (uint8_t& byte : header) byte = uint8_t(reader.next());
  MeasuredRecord record;
  record.header.load(header.data());
  if (record.header.method != kMethodPlain && record.header.method != kMethodPacked) return std::nullopt;
  bool more = reader.throughZero(&record.date);
  for (int i = 0; more && i < 3; ++i) more = reader.throughZero();
  if (more) record.header.method == kMethodPacked ? reader.throughPackedText() : reader.throughZero();
  record.length = reader.length();
  return record;
}

}  // namespace msgbase
