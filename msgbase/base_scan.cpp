#include "msgbase/base_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "msgbase/base.h"
#include "msgbase/log.h"
#include "msgbase/message_record.h"
#include "msgbase/pack.h"
#include "platform/dos_file.h"
#include "platform/format.h"

namespace msgbase {
namespace {

// Blocks of a text file read ahead: large enough for few reads, small enough
// to stay in the processor's cache while their records are read.
constexpr size_t kTextBlockBytes = 256 * 1024;
// Bytes looked at first from a record's start.
constexpr size_t kFirstLook = 4096;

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

// True when every escape in [p, zero) is one the packer writes: it takes the
// byte after it, which is 1 to 128 (0x80 included, and then no escape of its
// own); an escape just before the zero is an escape of nothing. Escapes stand
// alone in a text as the packer writes it, so 16 bytes are judged at a time
// with no branch on where they lie; a block with escapes side by side is
// judged byte by byte.
bool escapesWritten(const uint8_t* p, const uint8_t* const zero) {
  unsigned carry = 0;  // 1 when p[0] is the value of the escape before it
#if defined(__SSE2__)
  const __m128i escape = _mm_set1_epi8(char(kPackedEscape));
  unsigned wrong = 0;  // values above 128
  for (; zero - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned escapes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escape)));
    if ((escapes & (escapes << 1)) | (escapes & carry)) break;
    const __m128i overEscape = _mm_subs_epu8(bytes, escape);  // zero for bytes up to 128
    const unsigned above = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(overEscape, _mm_setzero_si128()))) & 0xFFFFu;
    const unsigned taken = (escapes << 1) | carry;
    wrong |= taken & above;
    carry = taken >> 16;
  }
  if (wrong) return false;
#endif
  for (; p < zero; ++p) {
    if (carry) {
      if (*p > kLargestEscapedValue) return false;
      carry = 0;
    } else {
      carry = *p == kPackedEscape;
    }
  }
  return !carry;
}

PackedText packedTextAt(std::span<const uint8_t> text, size_t p) {
  PackedText packed;
  // Whatever its escapes, the first zero ends the text: a zero is never the
  // value an escape takes on, only an escape of nothing that ends it too.
  const uint8_t* const start = text.data() + p;
  const auto* zero = static_cast<const uint8_t*>(std::memchr(start, 0, text.size() - p));
  if (!zero) return packed;
  packed.end = size_t(zero - text.data()) + 1;
  packed.escapesWritten = escapesWritten(start, zero);
  // A text too short to unpack to more than a reader keeps is not counted.
  static const std::array<uint8_t, 256> kLengths = packedLengths();
  static const size_t kLongestPackedByte = *std::max_element(kLengths.begin(), kLengths.end());
  if (size_t(zero - start) * kLongestPackedByte <= kMaxUnpackedText) return packed;
  // Each escape and the byte it takes are one character; an escape of nothing is none.
  size_t characters = 0;
  for (const uint8_t* q = start; q < zero; ++q) {
    if (*q != kPackedEscape)
      characters += kLengths[*q];
    else if (++q < zero)
      characters += 1;
  }
  packed.tooLong = characters > kMaxUnpackedText;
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

// resumeBefore over the bytes of the gap, read at once. A gap that cannot be
// read is passed over: the failed read ends the check.
size_t resumeBefore(TextBytes& text, size_t from, size_t known) {
  const std::span<const uint8_t> gap = text.at(from, known - from);
  if (gap.size() < known - from) return known;
  return from + resumeBefore(gap.first(known - from), 0, known - from);
}

}  // namespace

void cannotRead(Base& base, const std::string& dosName) {
  fatalError(base, platform::format("I cannot read %s: %s", dosName.c_str(), platform::readProblem(dosName).c_str()));
}

bool readWholeFileInto(Base& base, const std::string& dosName, std::vector<uint8_t>& bytes) {
  if (!platform::nameTaken(dosName)) return false;
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  int64_t size = file ? file.size() : -1;
  // Only bytes beyond what the vector held before are cleared first.
  bytes.resize(size_t(std::max<int64_t>(size, 0)));
  if (size < 0 || !file.readExact(bytes.data(), bytes.size())) cannotRead(base, dosName);
  return true;
}

std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName) {
  std::vector<uint8_t> bytes;
  if (!readWholeFileInto(base, dosName, bytes)) return std::nullopt;
  return bytes;
}

TextRecordExtent textRecordAt(std::span<const uint8_t> text, int64_t offset, bool withTexts) {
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
    if (textsKept && withTexts)
      extent.headerTexts.append(text.begin() + std::ptrdiff_t(p), text.begin() + std::ptrdiff_t(*end));
    if (field == 1 && withTexts) extent.toName.assign(text.begin() + std::ptrdiff_t(p), text.begin() + std::ptrdiff_t(std::min(*end - 1, p + kMaxToName)));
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

TextBytes::TextBytes(platform::File& file) : file_(file), ahead_(kTextBlockBytes) {
  const int64_t size = file ? file.size() : 0;  // a missing file holds nothing
  size_ = size_t(std::max<int64_t>(size, 0));
}

std::span<const uint8_t> TextBytes::at(size_t offset, size_t length) {
  if (offset >= size_) return {};
  std::span<const uint8_t> bytes = ahead_.at(file_, int64_t(offset), std::min(length, size_ - offset));
  return bytes.first(std::min(bytes.size(), size_ - offset));  // nothing a file that grew meanwhile added
}

TextRecordExtent textRecordAt(TextBytes& text, int64_t offset, bool withTexts) {
  if (offset < 0 || uint64_t(offset) >= text.size()) return textRecordAt(std::span<const uint8_t>(), 0);
  const size_t rest = text.size() - size_t(offset);
  // Most records are shorter than the first look; a longer one is read again in a larger one.
  for (size_t look = kFirstLook;; look *= 2) {
    const std::span<const uint8_t> bytes = text.at(size_t(offset), std::min(look, rest));
    TextRecordExtent extent = textRecordAt(bytes, 0, withTexts);
    if (extent.outcome == TextRecordExtent::cutShort && bytes.size() < rest && look < rest) continue;
    if (extent.outcome == TextRecordExtent::whole) extent.end += size_t(offset);
    return extent;
  }
}

void readAreaFileBytes(Base& base, int area, AreaFileBytes& files) {
  std::vector<uint8_t>& bytes = files.indexBytes;
  files.indexFound = readWholeFileInto(base, indexFileName(base, area), bytes);
  if (!files.indexFound) bytes.clear();
  files.indexTailBytes = bytes.size() % kIndexRecordSize;
  files.index.resize(bytes.size() / kIndexRecordSize);
  for (size_t m = 0; m < files.index.size(); ++m) files.index[m].load(bytes.data() + m * kIndexRecordSize);
  const std::string textName = textFileName(base, area);
  files.textFound = platform::nameTaken(textName);
  files.textFile = files.textFound ? platform::File::open(textName, platform::FileMode::read) : platform::File();
  if (files.textFound && (!files.textFile || files.textFile.size() < 0)) cannotRead(base, textName);
}

TextWalk walkTextFile(TextBytes& text, std::vector<KnownRecord> indexed) {
  auto byOffset = [](const KnownRecord& a, const KnownRecord& b) { return a.offset < b.offset; };
  if (!std::is_sorted(indexed.begin(), indexed.end(), byOffset)) std::sort(indexed.begin(), indexed.end(), byOffset);
  TextWalk walk;
  size_t p = 0;
  auto after = indexed.begin();
  while (p < text.size()) {
    if (text.size() - p == 2) {
      const std::span<const uint8_t> closing = text.at(p, 2);
      if (closing.size() == 2 && closing[0] == 0 && closing[1] == 0) return walk;
    }
    // The first known start after p; the walk only goes forward.
    while (after != indexed.end() && after->offset <= p) ++after;
    auto next = after;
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
  walk.closed = text.size() == 0;
  return walk;
}

}  // namespace msgbase
