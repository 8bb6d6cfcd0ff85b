#include "msgbase/base_scan.h"

#include <algorithm>

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace msgbase {
namespace {

constexpr uint8_t kPackedEscape = 0x80;

// The position just after the zero that ends the text starting at `p`.
std::optional<size_t> plainTextEnd(std::span<const uint8_t> text, size_t p) {
  auto zero = std::find(text.begin() + std::ptrdiff_t(p), text.end(), uint8_t(0));
  if (zero == text.end()) return std::nullopt;
  return size_t(zero - text.begin()) + 1;
}

// The same for a packed text: an escape byte and the byte after it are one
// character, and an escape followed by zero also ends the text.
std::optional<size_t> packedTextEnd(std::span<const uint8_t> text, size_t p) {
  while (p < text.size()) {
    if (text[p] == 0) return p + 1;
    if (text[p] == kPackedEscape) {
      if (p + 1 >= text.size()) return std::nullopt;
      if (text[p + 1] == 0) return p + 2;
      p += 2;
    } else {
      ++p;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName) {
  if (!platform::fileExists(dosName)) return std::nullopt;
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  int64_t size = file ? file.size() : -1;
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(size, 0)));
  if (size < 0 || !file.readExact(bytes.data(), bytes.size()))
    fatalError(base, platform::format("I cannot read %s", dosName.c_str()));
  return bytes;
}

TextRecordExtent textRecordAt(std::span<const uint8_t> text, int64_t offset) {
  TextRecordExtent extent;
  if (offset < 0 || uint64_t(offset) >= text.size()) {
    extent.outcome = TextRecordExtent::outsideFile;
    return extent;
  }
  size_t p = size_t(offset);
  if (text.size() - p < kMessageHeaderSize) {
    extent.outcome = TextRecordExtent::cutShort;
    return extent;
  }
  MessageHeader header;
  header.load(text.data() + p);
  extent.method = header.method;
  if (header.method != kMethodPlain && header.method != kMethodPacked) {
    extent.outcome = TextRecordExtent::unknownMethod;
    return extent;
  }
  p += kMessageHeaderSize;
  for (int field = 0; field < 4; ++field) {
    std::optional<size_t> end = plainTextEnd(text, p);
    if (!end) {
      extent.outcome = TextRecordExtent::cutShort;
      return extent;
    }
    if (field == 1) extent.toName.assign(text.begin() + std::ptrdiff_t(p), text.begin() + std::ptrdiff_t(std::min(*end - 1, p + 35)));
    p = *end;
  }
  std::optional<size_t> end = header.method == kMethodPlain ? plainTextEnd(text, p) : packedTextEnd(text, p);
  if (!end) {
    extent.outcome = TextRecordExtent::cutShort;
    return extent;
  }
  extent.end = *end;
  return extent;
}

AreaFileBytes readAreaFileBytes(Base& base, int area) {
  AreaFileBytes files;
  if (auto index = readWholeFile(base, indexFileName(base, area))) {
    files.indexFound = true;
    files.indexTailBytes = index->size() % kIndexRecordSize;
    files.index.resize(index->size() / kIndexRecordSize);
    for (size_t m = 0; m < files.index.size(); ++m) files.index[m].load(index->data() + m * kIndexRecordSize);
  }
  if (auto text = readWholeFile(base, textFileName(base, area))) {
    files.textFound = true;
    files.text = std::move(*text);
  }
  return files;
}

TextTail textTailOf(std::span<const uint8_t> text, size_t indexedEnd) {
  TextTail tail;
  size_t p = std::min(indexedEnd, text.size());
  tail.wholeEnd = p;
  while (p < text.size()) {
    if (text.size() - p == 2 && text[p] == 0 && text[p + 1] == 0) return tail;
    TextRecordExtent extent = textRecordAt(text, int64_t(p));
    // Two closing zeros followed by more bytes, or a record the file cuts short,
    // are no record: what a write stopped half-way leaves.
    if (extent.outcome != TextRecordExtent::whole) {
      tail.damageAt = p;
      tail.closed = false;
      return tail;
    }
    tail.orphanRecords.push_back(p);
    p = tail.wholeEnd = extent.end;
  }
  // An empty file holds no message and needs no closing zeros.
  tail.closed = text.empty();
  return tail;
}

}  // namespace msgbase
