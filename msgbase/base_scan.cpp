#include "msgbase/base_scan.h"

#include <algorithm>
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
  auto zero = std::find(text.begin() + std::ptrdiff_t(p), text.end(), uint8_t(0));
  if (zero == text.end()) return std::nullopt;
  return size_t(zero - text.begin()) + 1;
}

// How far a packed text starting at `p` goes: the position just after the
// zero that ends it (an escape byte and the byte after it are one character,
// and an escape followed by zero also ends the text), the number of characters
// it unpacks to, and whether every escape is one the packer writes.
struct PackedText {
  std::optional<size_t> end;
  size_t characters = 0;
  bool escapesWritten = true;
};

PackedText packedTextAt(std::span<const uint8_t> text, size_t p) {
  PackedText packed;
  while (p < text.size()) {
    const uint8_t b = text[p];
    if (b == 0) {
      packed.end = p + 1;
      return packed;
    }
    if (b == kPackedEscape) {
      if (p + 1 >= text.size()) return packed;
      const uint8_t value = text[p + 1];
      if (value == 0) {
        packed.escapesWritten = false;
        packed.end = p + 2;
        return packed;
      }
      packed.escapesWritten &= value <= kLargestEscapedValue;
      ++packed.characters;
      p += 2;
    } else {
      packed.characters += b < kPackedEscape ? 1 : dictionaryEntry(b - kPackedEscape).size();
      ++p;
    }
  }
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

std::optional<std::vector<uint8_t>> readWholeFile(Base& base, const std::string& dosName) {
  if (!platform::nameTaken(dosName)) return std::nullopt;
  platform::File file = platform::File::open(dosName, platform::FileMode::read);
  int64_t size = file ? file.size() : -1;
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(size, 0)));
  if (size < 0 || !file.readExact(bytes.data(), bytes.size()))
    fatalError(base, platform::format("I cannot read %s: %s", dosName.c_str(), platform::readProblem(dosName).c_str()));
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
    if (packed.characters > kMaxUnpackedText) extent.unreadable = "its text unpacks to more than a reader keeps";
  }
  if (!textsKept) extent.unreadable = "a header text is longer than a reader keeps";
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

TextWalk walkTextFile(std::span<const uint8_t> text, std::vector<size_t> indexed) {
  std::sort(indexed.begin(), indexed.end());
  TextWalk walk;
  size_t p = 0;
  while (p < text.size()) {
    if (text.size() - p == 2 && text[p] == 0 && text[p + 1] == 0) return walk;
    auto next = std::upper_bound(indexed.begin(), indexed.end(), p);
    const bool known = std::binary_search(indexed.begin(), indexed.end(), p);
    TextRecordExtent extent = textRecordAt(text, int64_t(p));
    if (known) {
      // An indexed record is whole (the check dropped the others). Index
      // records naming places inside it make one stretch with it: the walk
      // goes on behind the last of their ends.
      size_t end = extent.end;
      for (; next != indexed.end() && *next < end; ++next)
        end = std::max(end, textRecordAt(text, int64_t(*next)).end);
      p = walk.wholeEnd = end;
      continue;
    }
    if (extent.outcome == TextRecordExtent::whole && (next == indexed.end() || extent.end <= *next)) {
      // One that the writer cannot have made is kept as it is, but not indexed.
      if (extent.readsWhole()) walk.unindexed.push_back({p, extent.toName, extent.headerTexts});
      p = walk.wholeEnd = extent.end;
      continue;
    }
    if (next != indexed.end()) {
      p = resumeBefore(text, p, *next);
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
