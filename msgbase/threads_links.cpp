// Reading what the trees are made of: the index whole in one read, and the
// start of every text from the text file read ahead in large blocks. Each
// record is decoded from those blocks in place, and a packed text is unpacked
// only as far as its leading control lines go.
#include <algorithm>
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
#include "msgbase/threads.h"
#include "platform/dos_file.h"

namespace msgbase {
namespace {

// The MSGID and REPLY lines come first in a text: this many stored bytes of
// it are looked at.
constexpr size_t kControlLinesRead = 192;
// Most texts' control lines end within these stored bytes: they are unpacked
// first, and the rest of the kControlLinesRead only when the lines go on.
constexpr size_t kFirstControlBytes = 64;
// Bytes of a record asked for first: the header, its texts and the start of
// the text of any record whose header texts are of sound lengths.
constexpr size_t kRecordBytesFirst = 512;
constexpr size_t kThreadBlockBytes = 1 << 20;
constexpr int kHeaderTexts = 4;  // date, addressee, sender, subject

constexpr std::string_view kMsgid = "MSGID: ";
constexpr std::string_view kReply = "REPLY: ";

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

// The first zero byte of `bytes`, or their size.
size_t zeroAt(std::span<const uint8_t> bytes) {
  const std::optional<size_t> after = afterZeros(bytes, 1);
  return after ? *after - 1 : bytes.size();
}

// The MSGID and REPLY of the control lines at the start of a text. False when
// the text ends inside those lines, so that more of it could hold more; true
// when a line that is not a control line follows them.
bool readControlLines(std::string_view text, ThreadLinks& links) {
  return leadingControlLines(text, [&links](std::string_view line) {
    if (std::optional<std::string_view> msgid = controlLineValue(line, kMsgid)) links.msgid = controlValueDigest(*msgid);
    if (std::optional<std::string_view> reply = controlLineValue(line, kReply))
      links.replyMsgid = controlValueDigest(*reply);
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

// The stored text of the record at `offset`, with enough of its bytes for the
// start of the text or all the file holds from there; nothing when the file
// ends before the text.
std::optional<StoredText> storedTextAt(ReadAhead& ahead, platform::File& file, int32_t offset) {
  for (size_t wanted = kRecordBytesFirst;; wanted *= 2) {
    const std::span<const uint8_t> bytes = ahead.at(file, offset, wanted);
    std::optional<StoredText> text = storedText(bytes);
    if (bytes.size() < wanted || (text && text->bytes.size() >= kControlLinesRead)) return text;
  }
}

// The MSGID and REPLY of the first kControlLinesRead bytes of a stored text,
// read as the record decoder reads a text's start: a plain text up to its zero,
// a packed one unpacked; a text stored in an unknown way has none.
void readStoredControlLines(const StoredText& text, std::string& unpacked, ThreadLinks& links) {
  const std::span<const uint8_t> start = text.bytes.first(std::min(text.bytes.size(), kControlLinesRead));
  if (text.method == kMethodPlain) {
    readControlLines(std::string_view(reinterpret_cast<const char*>(start.data()), zeroAt(start)), links);
  } else if (text.method == kMethodPacked) {
    // A shorter stretch unpacks to the start of what the whole one does.
    if (start.size() > kFirstControlBytes) {
      unpackText(start.first(kFirstControlBytes), unpacked);
      if (readControlLines(unpacked, links)) return;
      links.msgid = links.replyMsgid = 0;
    }
    unpackText(start, unpacked);
    readControlLines(unpacked, links);
  }
}

}  // namespace

Result<std::vector<ThreadLinks>> readThreadLinks(Base& base, int area) {
  if (Outcome exists = checkArea(base, area); !exists) return exists.refusal();
  platform::File index = platform::File::open(indexFileName(base, area), platform::FileMode::read);
  // Records past the last number a message can have are no messages of the area.
  const size_t count =
      index ? size_t(std::min<int64_t>(index.size() / int64_t(kIndexRecordSize), kMaxMessagesPerArea)) : 0;
  std::vector<ThreadLinks> links(count);
  if (count == 0) return links;
  platform::File text = platform::File::open(textFileName(base, area), platform::FileMode::read);
  if (!text) return refusal(Status::damaged, "Quorvex corrupted!");

  std::vector<uint8_t> records(count * kIndexRecordSize);
  // Records the file no longer holds have no links.
  const size_t held = index.read(records.data(), records.size()) / kIndexRecordSize;
  ReadAhead ahead(kThreadBlockBytes);
  std::string unpacked;
  for (size_t m = 0; m < held; ++m) {
    IndexRecord record;
    record.load(records.data() + m * kIndexRecordSize);
    links[m].replyTo = record.replyTo;
    if (const std::optional<StoredText> stored = storedTextAt(ahead, text, record.textOffset))
      readStoredControlLines(*stored, unpacked, links[m]);
  }
  return links;
}

}  // namespace msgbase
