#include "exchange/area_files.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <limits>
#include <span>

#include "msgbase/base.h"
#include "msgbase/message_record.h"
#include "msgbase/message_writer.h"
#include "msgbase/pack.h"
#include "platform/dos_path.h"

namespace exchange {

using msgbase::kIndexRecordSize;
using msgbase::kMessageHeaderSize;
using platform::File;
using platform::FileMode;

namespace {

constexpr size_t kStoredDateMax = 19;
constexpr size_t kStoredNameMax = 35;
constexpr size_t kStoredSubjectMax = 71;

void appendField(std::string& out, const std::string& text, size_t max) {
  size_t kept = 0;
  for (char c : text) {
    if (kept == max) break;
    if (c == '\0' || c == '\n') continue;
    out.push_back(c);
    ++kept;
  }
  out.push_back('\0');
}

File openOrCreate(const std::string& dosName) {
  std::string host = platform::hostPath(dosName);
  if (platform::fileExists(host)) return File::openHost(host, FileMode::update);
  return File::openHost(host, FileMode::createUpdate);
}

// Where the next record goes: over the two zeros that close the text file, or
// after its last byte when it does not end with them.
int64_t nextRecordOffset(File& text) {
  int64_t size = text.size();
  if (size < 2) return size;
  std::array<uint8_t, 2> tail{};
  if (text.seek(size - 2) && text.readExact(tail.data(), 2) && tail[0] == 0 && tail[1] == 0) return size - 2;
  return size;
}

}  // namespace

const char* storeRefusalText(StoreRefusal refusal) {
  switch (refusal) {
    case StoreRefusal::none: return "stored";
    case StoreRefusal::areaFull: return "the area holds 32767 messages already";
    case StoreRefusal::tooLarge: return "the area's text file cannot grow further";
    case StoreRefusal::writeFailed: return "the area's files cannot be written";
  }
  return "not stored";
}

bool syncFile(File& file) { return file && file.flush() && ::fsync(::fileno(file.stream())) == 0; }

AreaAppender::OpenArea* AreaAppender::open(int area) {
  auto found = areas_.find(area);
  if (found != areas_.end()) return &found->second;
  // Few areas are open at once; a toss into very many areas closes some.
  if (areas_.size() >= 64) flush();
  OpenArea opened;
  opened.index = openOrCreate(msgbase::indexFileName(base_, area));
  opened.text = openOrCreate(msgbase::textFileName(base_, area));
  if (!opened.index || !opened.text) return nullptr;
  opened.count = int(std::min<int64_t>(opened.index.size() / int64_t(kIndexRecordSize), INT32_MAX));
  opened.nextOffset = nextRecordOffset(opened.text);
  return &areas_.emplace(area, std::move(opened)).first->second;
}

int AreaAppender::messageCount(int area) {
  OpenArea* a = open(area);
  return a ? a->count : 0;
}

int64_t AreaAppender::nextTextOffset(int area) {
  OpenArea* a = open(area);
  return a ? a->nextOffset : 0;
}

void AreaAppender::rewindText(int area, int64_t offset) {
  OpenArea* a = open(area);
  if (a && offset >= 0 && offset < a->nextOffset) a->nextOffset = offset;
}

AreaAppender::Result AreaAppender::append(int area, const StoredMessage& m) {
  OpenArea* a = open(area);
  if (!a) return {-1, StoreRefusal::writeFailed};
  if (a->count >= msgbase::kMaxMessagesPerArea) return {-1, StoreRefusal::areaFull};
  std::string bytes(kMessageHeaderSize, '\0');
  m.header.store(reinterpret_cast<uint8_t*>(bytes.data()));
  appendField(bytes, m.date, kStoredDateMax);
  appendField(bytes, m.toName, kStoredNameMax);
  appendField(bytes, m.fromName, kStoredNameMax);
  appendField(bytes, m.subject, kStoredSubjectMax);
  msgbase::packText(m.text, bytes);
  bytes.append(2, '\0');
  if (a->nextOffset + int64_t(bytes.size()) > std::numeric_limits<int32_t>::max())
    return {-1, StoreRefusal::tooLarge};
  if (!a->text.seek(a->nextOffset) || !a->text.write(bytes.data(), bytes.size()) || !a->text.flush())
    return {-1, StoreRefusal::writeFailed};
  stepDone();
  msgbase::IndexRecord entry = m.index;
  entry.textOffset = int32_t(a->nextOffset);
  std::array<uint8_t, kIndexRecordSize> entryBytes;
  entry.store(entryBytes.data());
  if (!a->index.seek(int64_t(a->count) * int64_t(kIndexRecordSize)) ||
      !a->index.write(entryBytes.data(), entryBytes.size()) || !a->index.flush())
    return {-1, StoreRefusal::writeFailed};
  a->nextOffset += int64_t(bytes.size()) - 2;
  stepDone();
  return {a->count++, StoreRefusal::none};
}

std::optional<msgbase::IndexRecord> AreaAppender::indexRecord(int area, int message) {
  OpenArea* a = open(area);
  if (!a || message < 0 || message >= a->count) return std::nullopt;
  std::array<uint8_t, kIndexRecordSize> bytes;
  if (!a->index.seek(int64_t(message) * int64_t(kIndexRecordSize)) || !a->index.readExact(bytes.data(), bytes.size()))
    return std::nullopt;
  msgbase::IndexRecord record;
  record.load(bytes.data());
  return record;
}

bool AreaAppender::setLinks(int area, int message, int16_t replyTo, int16_t nextReply) {
  auto record = indexRecord(area, message);
  if (!record) return false;
  record->replyTo = replyTo;
  record->nextReply = nextReply;
  OpenArea* a = open(area);
  std::array<uint8_t, kIndexRecordSize> bytes;
  record->store(bytes.data());
  bool ok = a->index.seek(int64_t(message) * int64_t(kIndexRecordSize)) && a->index.write(bytes.data(), bytes.size()) &&
            a->index.flush();
  stepDone();
  return ok;
}

bool AreaAppender::flush() {
  bool ok = true;
  for (auto& [area, a] : areas_) {
    ok = syncFile(a.text) && ok;
    ok = syncFile(a.index) && ok;
    ok = a.text.close() && ok;
    ok = a.index.close() && ok;
  }
  areas_.clear();
  return ok;
}

AreaReader::AreaReader(msgbase::Base& base, int area) {
  File index = File::open(msgbase::indexFileName(base, area), FileMode::read);
  if (!index) return;
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(index.size(), 0)));
  size_t got = index.read(bytes.data(), bytes.size());
  for (size_t at = 0; at + kIndexRecordSize <= got; at += kIndexRecordSize) {
    msgbase::IndexRecord record;
    record.load(bytes.data() + at);
    index_.push_back(record);
  }
  text_ = File::open(msgbase::textFileName(base, area), FileMode::read);
}

namespace {

// A record is read from a window of the text file that holds all of it: its
// header and texts take at most 216 bytes, a packed text at most twice the
// characters of a message.
constexpr size_t kRecordMax = msgbase::kMessageHeaderSize + 216 + 2 * msgbase::kTextBufferSize;
constexpr size_t kWindowSize = 256 * 1024;

// A zero-terminated text of at most `max` characters from `bytes` at `at`;
// the rest of a longer one is skipped. Moves `at` past its zero.
std::string headerText(std::span<const uint8_t> bytes, size_t& at, size_t max) {
  size_t start = at;
  while (at < bytes.size() && bytes[at] != 0) ++at;
  std::string text(reinterpret_cast<const char*>(bytes.data()) + start, std::min(at - start, max));
  if (at < bytes.size()) ++at;
  return text;
}

}  // namespace

bool AreaReader::load(int64_t offset) {
  window_.resize(kWindowSize);
  ssize_t got = ::pread(::fileno(text_.stream()), window_.data(), window_.size(), offset);
  windowStart_ = offset;
  windowFilled_ = got > 0 ? size_t(got) : 0;
  return windowFilled_ > 0;
}

std::optional<StoredMessage> AreaReader::read(int message) {
  if (!text_ || message < 0 || message >= count()) return std::nullopt;
  const msgbase::IndexRecord& entry = index_[size_t(message)];
  if (entry.textOffset < 0) return std::nullopt;
  int64_t offset = entry.textOffset;
  bool inside = windowStart_ >= 0 && offset >= windowStart_ &&
                offset + int64_t(kRecordMax) <= windowStart_ + int64_t(windowFilled_);
  // Near the end of the file the window may end before kRecordMax: it still holds the record.
  bool atEnd = windowStart_ >= 0 && windowFilled_ < kWindowSize && offset >= windowStart_ &&
               offset < windowStart_ + int64_t(windowFilled_);
  if (!inside && !atEnd && !load(offset)) return std::nullopt;
  std::span<const uint8_t> bytes(window_.data() + (offset - windowStart_), windowFilled_ - size_t(offset - windowStart_));
  if (bytes.size() < kMessageHeaderSize) return std::nullopt;
  StoredMessage m;
  m.index = entry;
  m.header.load(bytes.data());
  size_t at = kMessageHeaderSize;
  m.date = headerText(bytes, at, msgbase::kDateMax);
  m.toName = headerText(bytes, at, msgbase::kNameMax);
  m.fromName = headerText(bytes, at, msgbase::kNameMax);
  m.subject = headerText(bytes, at, msgbase::kSubjectMax);
  std::span<const uint8_t> text = bytes.subspan(std::min(at, bytes.size()));
  if (m.header.method == msgbase::kMethodPacked) {
    msgbase::unpackText(text, m.text);
  } else if (m.header.method == msgbase::kMethodPlain) {
    size_t end = 0;
    m.text = headerText(text, end, msgbase::kPlainTextMax);
  } else {
    return std::nullopt;
  }
  return m;
}

bool updateMessageFlags(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t setStatus,
                        uint16_t setAttributes) {
  if (messages.empty()) return true;
  File index = File::open(msgbase::indexFileName(base, area), FileMode::update);
  File text = File::open(msgbase::textFileName(base, area), FileMode::update);
  if (!index || !text) return false;
  // The index is changed in memory and written back in one piece; each header
  // is read and written in place, without the stream's buffer.
  std::vector<uint8_t> entries(size_t(std::max<int64_t>(index.size(), 0)));
  if (!index.seek(0) || !index.readExact(entries.data(), entries.size())) return false;
  const int textFd = ::fileno(text.stream());
  bool ok = true;
  for (int message : messages) {
    size_t at = size_t(message) * kIndexRecordSize;
    if (message < 0 || at + kIndexRecordSize > entries.size()) {
      ok = false;
      continue;
    }
    msgbase::IndexRecord entry;
    entry.load(entries.data() + at);
    std::array<uint8_t, kMessageHeaderSize> headerBytes;
    if (setAttributes &&
        ::pread(textFd, headerBytes.data(), headerBytes.size(), entry.textOffset) == ssize_t(headerBytes.size())) {
      msgbase::MessageHeader header;
      header.load(headerBytes.data());
      header.attributes |= setAttributes;
      header.store(headerBytes.data());
      ok = ::pwrite(textFd, headerBytes.data(), headerBytes.size(), entry.textOffset) == ssize_t(headerBytes.size()) && ok;
    }
    entry.status |= setStatus;
    entry.store(entries.data() + at);
  }
  ok = index.seek(0) && index.write(entries.data(), entries.size()) && ok;
  ok = syncFile(text) && syncFile(index) && ok;
  return text.close() && index.close() && ok;
}

}  // namespace exchange
