#include "msgbase/base_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_record.h"
#include "msgbase/pack.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace msgbase {
namespace {

constexpr uint8_t kPackedEscape = 0x80;
// The packer escapes the characters 0x80 to 0xFF as 0x80 and the character - 127.
constexpr uint8_t kLargestEscapedValue = 128;
// The longest header texts a reader keeps whole: date, addressee, sender, subject.
constexpr size_t kHeaderTextMax[4] = {kDateMax, kNameMax, kNameMax, kSubjectMax};

// The position just after the zero that ends the text starting at `p`.
std::optional<size_t> plainTextEnd(std::span<const uint8_t> text, size_t p) {
  const void* zero = p < text.size() ? std::memchr(text.data() + p, 0, text.size() - p) : nullptr;
  if (!zero) return std::nullopt;
  return size_t(static_cast<const uint8_t*>(zero) - text.data()) + 1;
}

// How far a packed text starting at `p` goes: the position just after the
// zero that ends it (an escape byte and the byte after it are one character,
// and an escape followed by zero also ends the text), whether it unpacks to
// more characters than a reader keeps, and whether every escape is one the
// packer writes.
struct PackedText {
  std::optional<size_t> end;
  bool tooLong = false;
  bool escapesWritten = true;
};

// The characters each packed byte stands for; an escape counts as the one
// character it makes with the byte after it.
std::array<uint8_t, 256> packedLengths() {
  std::array<uint8_t, 256> lengths{};
  for (int b = 1; b < 256; ++b)
    lengths[size_t(b)] = uint8_t(b <= kPackedEscape ? 1 : dictionaryEntry(b - kPackedEscape).size());
  return lengths;
}

PackedText packedTextAt(std::span<const uint8_t> text, size_t p) {
  PackedText packed;
  // Whatever its escapes, the first zero ends the text: a zero is never the
  // value an escape takes on, only an escape of nothing that ends it too.
  const uint8_t* const start = text.data() + p;
  const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, text.size() - p));
  if (!zero) return packed;
  packed.end = size_t(zero - text.data()) + 1;
  // The escapes, in turn: each takes the byte after it, whatever it is.
  size_t escapedLengths = 0;  // of the bytes the escapes take, counted below as bytes of their own
  static const std::array<uint8_t, 256> kLengths = packedLengths();
  static const size_t kLongestPackedByte = *std::max_element(kLengths.begin(), kLengths.end());
  for (const uint8_t* q = start; (q = static_cast<const uint8_t*>(std::memchr(q, kPackedEscape, size_t(zero - q))));
       q += 2) {
    if (q + 1 == zero) {  // an escape of nothing: it ends the text and stands for nothing
      packed.escapesWritten = false;
      escapedLengths += 1;
      break;
    }
    packed.escapesWritten &= q[1] <= kLargestEscapedValue;
    escapedLengths += kLengths[q[1]];
  }
  // A text too short to unpack to more than a reader keeps is not counted.
  if (size_t(zero - start) * kLongestPackedByte <= kMaxUnpackedText) return packed;
  size_t characters = 0;
  for (const uint8_t* q = start; q < zero; ++q) characters += kLengths[*q];
  packed.tooLong = characters - escapedLengths > kMaxUnpackedText;
  return packed;
}

// Where the walk goes on after bytes at `from` that are no record, with the
// next known start at `known`: the first place from which whole records,
// one after the other, end exactly at `known`, or `known` itself. Such a chain
// is framed by the known start behind it as the walk is by the one before. The
// bytes of a header at `from` are passed over: a damaged header holds places
// that read as the start of a record ending where it ends.
size_t resumeBefore(std::span<const uint8_t> text, size_t from, size_t known) {
  std::map<size_t, bool> reachesKnown;  // of the places tried, so each is read once
  auto chainFrom = [&](size_t q) {
    std::vector<size_t> chain;
    bool reaches = false;
    for (;;) {
      if (q == known) {
        reaches = true;
        break;
      }
      if (auto tried = reachesKnown.find(q); tried != reachesKnown.end()) {
        reaches = tried->second;
        break;
      }
      chain.push_back(q);
      const TextRecordExtent extent = textRecordAt(text, int64_t(q));
      if (!extent.readsWhole() || extent.end > known) break;
      q = extent.end;
    }
    for (size_t place : chain) reachesKnown[place] = reaches;
    return reaches;
  };
  for (size_t q = from + kMessageHeaderSize; q + 1 < known; ++q) {
    const bool method = (text[q] == kMethodPacked || text[q] == kMethodPlain) && text[q + 1] == 0;
    if (method && chainFrom(q)) return q;
  }
  return known;
}

}  // namespace

bool readWholeFileInto(Base& base, const std::string& dosName, std::vector<uint8_t>& bytes) {
  if (!platform::fileExists(dosName)) return false;
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  int64_t size = file ? file.size() : -1;
  // Only bytes beyond what the vector held before are cleared first.
  bytes.resize(size_t(std::max<int64_t>(size, 0)));
  if (size < 0 || !file.readExact(bytes.data(), bytes.size()))
    fatalError(base, platform::format("I cannot read %s", dosName.c_str()));
  return true;
}

std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName) {
  std::vector<uint8_t> bytes;
  if (!readWholeFileInto(base, dosName, bytes)) return std::nullopt;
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
  bool textsKept = true;
  for (int field = 0; field < 4; ++field) {
    std::optional<size_t> end = plainTextEnd(text, p);
    if (!end) {
      extent.outcome = TextRecordExtent::cutShort;
      return extent;
    }
    textsKept &= *end - 1 - p <= kHeaderTextMax[field];
    if (textsKept) extent.headerTexts.append(text.begin() + std::ptrdiff_t(p), text.begin() + std::ptrdiff_t(*end));
    if (field == 1) extent.toName.assign(text.begin() + std::ptrdiff_t(p), text.begin() + std::ptrdiff_t(std::min(*end - 1, p + kMaxToName)));
    p = *end;
  }
  if (!textsKept) extent.headerTexts.clear();  // tells no message apart
  std::optional<size_t> end;
  if (header.method == kMethodPlain) {
    end = plainTextEnd(text, p);
    if (end && *end - 1 - p > kPlainTextMax) extent.unreadable = "its plain text is longer than a reader keeps";
  } else {
    PackedText packed = packedTextAt(text, p);
    end = packed.end;
    if (!packed.escapesWritten) extent.unreadable = "its text holds an escape that the packer never writes";
    if (packed.tooLong) extent.unreadable = "its text unpacks to more than a reader keeps";
  }
  if (!textsKept) extent.unreadable = "a header text is longer than a reader keeps";
  if (!end) {
    extent.outcome = TextRecordExtent::cutShort;
    return extent;
  }
  extent.end = *end;
  return extent;
}

void readAreaFileBytes(Base& base, int area, AreaFileBytes& files) {
  std::vector<uint8_t>& bytes = files.indexBytes;
  files.indexFound = readWholeFileInto(base, indexFileName(base, area), bytes);
  if (!files.indexFound) bytes.clear();
  files.indexTailBytes = bytes.size() % kIndexRecordSize;
  files.index.resize(bytes.size() / kIndexRecordSize);
  for (size_t m = 0; m < files.index.size(); ++m) files.index[m].load(bytes.data() + m * kIndexRecordSize);
  files.textFound = readWholeFileInto(base, textFileName(base, area), files.text);
  if (!files.textFound) files.text.clear();
}

TextWalk walkTextFile(std::span<const uint8_t> text, std::vector<KnownRecord> indexed) {
  auto byOffset = [](const KnownRecord& a, const KnownRecord& b) { return a.offset < b.offset; };
  std::sort(indexed.begin(), indexed.end(), byOffset);
  TextWalk walk;
  size_t p = 0;
  while (p < text.size()) {
    if (text.size() - p == 2 && text[p] == 0 && text[p + 1] == 0) return walk;
    auto next = std::upper_bound(indexed.begin(), indexed.end(), KnownRecord{p, 0}, byOffset);
    if (next != indexed.begin() && std::prev(next)->offset == p) {
      // An indexed record is whole (the check dropped the others). Index
      // records naming places inside it make one stretch with it: the walk
      // goes on behind the last of their ends.
      size_t end = std::prev(next)->end;
      for (; next != indexed.end() && next->offset < end; ++next) end = std::max(end, next->end);
      p = walk.wholeEnd = end;
      continue;
    }
    TextRecordExtent extent = textRecordAt(text, int64_t(p));
    if (extent.outcome == TextRecordExtent::whole && (next == indexed.end() || extent.end <= next->offset)) {
      // One that the writer cannot have made is kept as it is, but not indexed.
      if (extent.readsWhole()) walk.unindexed.push_back({p, extent.toName, extent.headerTexts});
      p = walk.wholeEnd = extent.end;
      continue;
    }
    if (next != indexed.end()) {
      p = resumeBefore(text, p, next->offset);
      continue;
    }
    // Two closing zeros followed by more bytes, or a record the file cuts short,
    // are no record: what a write stopped half-way leaves.
    walk.damageAt = p;
    walk.closed = false;
    return walk;
  }
  // An empty file holds no message and needs no closing zeros.
  walk.closed = text.empty();
  return walk;
}

}  // namespace msgbase
