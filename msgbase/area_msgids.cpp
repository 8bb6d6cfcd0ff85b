#include "msgbase/area_msgids.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/area_table.h"
#include "msgbase/byte_words.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/read_ahead.h"
#include "msgbase/record_append.h"
#include "platform/dos_file.h"

namespace msgbase {
namespace {

// Most texts' control lines end within these stored bytes: they are unpacked
// first, and more of the text only when the lines go on.
constexpr size_t kFirstControlBytes = 64;
// Bytes of a record asked for first: the header, its texts and the start of
// the text of any record whose header texts are of sound lengths.
constexpr size_t kRecordBytesFirst = 512;
constexpr size_t kBlockBytes = 1 << 20;
// Past this many bytes without the end of its header texts, a record is damaged.
constexpr size_t kHeaderBytesMost = 32 * 1024;
constexpr int kHeaderTexts = 4;  // date, addressee, sender, subject

constexpr std::string_view kMsgid = "MSGID:";
constexpr std::string_view kReply = "REPLY:";
constexpr std::string_view kSplit = "SPLIT:";

using namespace byte_words;

// The position just after the `count`th zero byte of `bytes`, or nothing when
// they hold fewer.
std::optional<size_t> afterZeros(std::span<const uint8_t> bytes, int count) {
  const auto take = [&count](uint64_t zeros) -> std::optional<size_t> {
    for (; zeros; zeros &= zeros - 1)  // each zero of the word in turn
      if (--count == 0) return firstMarkedByte(zeros) + 1;
    return std::nullopt;
  };
  size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8)
    if (const std::optional<size_t> after = take(zeroBytes(wordAt(bytes.data() + at)))) return at + *after;
  if (at >= bytes.size()) return std::nullopt;
  if (const std::optional<size_t> after = take(zeroBytes(lastWordAt(bytes.data() + at, bytes.size() - at, 0xFF))))
    return at + *after;
  return std::nullopt;
}

// The MSGID and REPLY of the control lines at the start of a text, the first
// of each. False when the text ends inside those lines, so that more of it
// could hold more; true when a line that is not a control line follows them.
bool readControlLines(std::string_view text, MessageIds& ids) {
  ids.msgid = ids.reply = ids.splitLine = {};
  // Echomail kept with its AREA line (bad mail) has its control lines after it.
  if (text.starts_with("AREA:") || text.starts_with("\x01AREA:")) {
    const size_t end = lineEnd(text, 0);
    if (end == text.size()) return false;
    text.remove_prefix(end + 1);
    if (text.starts_with('\n')) text.remove_prefix(1);
  }
  bool msgid = false, reply = false;
  return leadingControlLines(text, [&](std::string_view line) {
    // The letter after the 0x01 tells which of the keywords the line may hold.
    switch (line.size() > 1 ? line[1] : '\0') {
      case 'S':
        if (ids.splitLine.empty() && controlLineValue(line, kSplit)) ids.splitLine = line.substr(1);
        break;
      case 'M':
        if (!msgid)
          if (std::optional<std::string_view> value = controlLineValue(line, kMsgid)) ids.msgid = *value, msgid = true;
        break;
      case 'R':
        if (!reply)
          if (std::optional<std::string_view> value = controlLineValue(line, kReply)) ids.reply = *value, reply = true;
        break;
    }
  });
}

// The stored text of a record (header, then four zero-terminated texts, then
// the text) and its method; nothing when the bytes end before the text.
struct StoredText {
  uint16_t method = 0;
  std::span<const uint8_t> bytes;  // up to the end of what was read
};

std::optional<StoredText> storedText(std::span<const uint8_t> record) {
  if (record.size() < kMessageHeaderSize) return std::nullopt;
  MessageHeader header;
  header.load(record.data());
  const std::span<const uint8_t> texts = record.subspan(kMessageHeaderSize);
  const std::optional<size_t> text = afterZeros(texts, kHeaderTexts);
  if (!text) return std::nullopt;
  return StoredText{header.method, texts.subspan(*text)};
}

// Whether a record's binary header names a known way of storing its text; a
// header the bytes end in reads as zeros where it is missing.
bool knownMethod(std::span<const uint8_t> record) {
  std::array<uint8_t, kMessageHeaderSize> bytes{};
  std::copy_n(record.begin(), std::min(record.size(), bytes.size()), bytes.begin());
  MessageHeader header;
  header.load(bytes.data());
  return header.method == kMethodPlain || header.method == kMethodPacked;
}

// Reads the leading control lines of the record at `offset` into `ids`,
// asking the file for more of the record while they go on; false when the
// record cannot be decoded. Plain texts end at their zero byte, packed ones
// where unpacking stops.
bool readRecordIds(ReadAhead& ahead, platform::File& file, int32_t offset, std::string& unpacked, MessageIds& ids) {
  for (size_t wanted = kRecordBytesFirst;; wanted *= 4) {
    const std::span<const uint8_t> bytes = ahead.at(file, offset, wanted);
    const bool fileEnds = bytes.size() < wanted;
    const std::optional<StoredText> text = storedText(bytes);
    if (!text) {
      // A record the file ends in has texts cut there: no text, so no lines.
      if (fileEnds) return knownMethod(bytes);
      // Header texts of sound lengths end within the first bytes.
      if (wanted >= kHeaderBytesMost) return false;
      continue;
    }
    if (text->method == kMethodPlain) {
      const std::optional<size_t> zero = afterZeros(text->bytes, 1);
      const std::string_view plain(reinterpret_cast<const char*>(text->bytes.data()),
                                   zero ? *zero - 1 : text->bytes.size());
      if (readControlLines(plain, ids) || zero || fileEnds || plain.size() >= kMaxUnpackedText) return true;
    } else if (text->method == kMethodPacked) {
      // A shorter stretch unpacks to the start of what the whole one does.
      if (wanted == kRecordBytesFirst && text->bytes.size() > kFirstControlBytes) {
        unpackText(text->bytes.first(kFirstControlBytes), unpacked);
        if (readControlLines(unpacked, ids)) return true;
      }
      const size_t used = unpackText(text->bytes, unpacked);
      const bool whole = used < text->bytes.size() || (used > 0 && text->bytes[used - 1] == 0) ||
                         unpacked.size() >= kMaxUnpackedText;
      if (readControlLines(unpacked, ids) || whole || fileEnds) return true;
    } else {
      return false;
    }
  }
}

}  // namespace

Outcome forEachMessageIds(Base& base, int area, const std::function<void(int, const MessageIds&)>& each) {
  if (Outcome exists = checkArea(base, area); !exists) return exists;
  const std::string indexName = indexFileName(base, area);
  platform::File index = platform::File::open(indexName, platform::FileMode::read);
  // An index that is there but cannot be read is no empty area.
  if (!index && platform::nameTaken(indexName))
    return refusal(Status::damaged, "area " + std::to_string(area) + ": " + platform::readProblem(indexName));
  // Records past the last number a message can have are no messages of the area.
  const size_t count =
      index ? size_t(std::min<int64_t>(index.size() / int64_t(kIndexRecordSize), kMaxMessagesPerArea)) : 0;
  if (count == 0) return Done{};
  platform::File text = platform::File::open(textFileName(base, area), platform::FileMode::read);
  if (!text) return refusal(Status::damaged, "Quorvex corrupted!");

  // The index in blocks, so that a large area's is never held whole.
  constexpr size_t kIndexBlock = 4096;
  std::vector<uint8_t> records(std::min(count, kIndexBlock) * kIndexRecordSize);
  ReadAhead ahead(kBlockBytes);
  std::string unpacked;
  bool indexEnds = false;
  for (size_t first = 0; first < count; first += kIndexBlock) {
    const size_t wanted = std::min(kIndexBlock, count - first);
    // Records the file no longer holds cannot be read.
    const size_t held = indexEnds ? 0 : index.read(records.data(), wanted * kIndexRecordSize) / kIndexRecordSize;
    indexEnds = indexEnds || held < wanted;
    for (size_t m = 0; m < wanted; ++m) {
      MessageIds ids;
      if (m < held) {
        IndexRecord record;
        record.load(records.data() + m * kIndexRecordSize);
        ids.replyTo = record.replyTo;
        ids.nextReply = record.nextReply;
        ids.unreadable = !readRecordIds(ahead, text, record.textOffset, unpacked, ids);
        if (ids.unreadable) ids.msgid = ids.reply = ids.splitLine = {};
      } else {
        ids.unreadable = true;
      }
      each(int(first + m), ids);
    }
  }
  return Done{};
}

}  // namespace msgbase
