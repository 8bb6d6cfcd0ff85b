#include "msgbase/pack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace msgbase {
namespace {

constexpr uint8_t kEscape = 0x80;
constexpr uint8_t kSoftLineBreak = 0x8D;
constexpr int kEntryCount = 128;  // entry 0 does not exist: its byte is the escape
constexpr int kLastPackedEntry = 126;  // entry 127 is understood, never produced
constexpr size_t kLongestEntry = 9;    // "SEEN-BY: "

// Entries 1 to 36; 13 is the soft line break, which expands to nothing.
constexpr std::string_view kLeadingEntries[] = {
    "",   "SEEN-BY: ", "MSGID: ", "PATH: ", ": ", "zion", "ment", "---", "che", "chi",
    "ghe", "ghi",      "str",     "",       "il", "al",   "ed",   "pr",  "st",  "..",
    "  ", ", ",        ". ",      "; ",     "++", "a'",   "e'",   "i'",  "o'",  "u'",
    "a ", "e ",        "i ",      "o ",     "u ", "nt",   "hi",
};
// Entries 37 to 120: for each consonant, the doubled consonant and the consonant
// followed by each vowel.
constexpr std::string_view kConsonants = "bcdfglmnprstvz";
constexpr std::string_view kVowels = "aeiou";
constexpr int kFirstPairEntry = 37;
// Entries 121 to 127.
constexpr std::string_view kTrailingEntries[] = {"==", ":-", "' ", "ha", "ho", "qu", "#"};
constexpr int kFirstTrailingEntry = 121;

struct Dictionary {
  std::array<std::array<char, 2>, kEntryCount> pairs{};  // entries 37 to 120
  std::array<std::string_view, kEntryCount> entries{};
};

Dictionary makeDictionary() {
  Dictionary d;
  for (size_t e = 0; e < std::size(kLeadingEntries); ++e) d.entries[e] = kLeadingEntries[e];
  int e = kFirstPairEntry;
  for (char consonant : kConsonants) {
    d.pairs[e] = {consonant, consonant};
    d.entries[e] = std::string_view(d.pairs[e].data(), 2);
    ++e;
    for (char vowel : kVowels) {
      d.pairs[e] = {consonant, vowel};
      d.entries[e] = std::string_view(d.pairs[e].data(), 2);
      ++e;
    }
  }
  for (size_t i = 0; i < std::size(kTrailingEntries); ++i) {
    d.entries[kFirstTrailingEntry + i] = kTrailingEntries[i];
  }
  return d;
}

const Dictionary& dictionary() {
  static const Dictionary d = makeDictionary();
  return d;
}

// ---- Packing ----
//
// The first byte picks a row (none for bytes that start no entry); the row,
// indexed by the second byte, gives the two-character entry and the group of
// longer entries that start with those two bytes, longest first. Every entry
// the packer produces has at least two characters, so nothing else matches.

struct LongEntry {
  std::array<uint8_t, kLongestEntry> text{};
  uint8_t length = 0;
  uint8_t code = 0;
};

struct LongGroup {
  std::array<LongEntry, 2> entries{};
  uint8_t count = 0;
};

struct Literal {
  std::array<uint8_t, 2> bytes{};
  uint8_t length = 0;
};

struct PackTables {
  std::array<uint8_t, 256> rowOf{};
  // Row 0 is unused. Low byte: the code of the two-character entry or 0; high
  // byte: the long group or 0.
  std::vector<std::array<uint16_t, 256>> rows;
  std::vector<LongGroup> groups;
  std::array<Literal, 256> literals{};
};

PackTables makePackTables() {
  const Dictionary& d = dictionary();
  PackTables t;
  t.rows.resize(1);
  t.groups.resize(1);
  auto rowFor = [&](uint8_t first) -> std::array<uint16_t, 256>& {
    if (!t.rowOf[first]) {
      t.rowOf[first] = uint8_t(t.rows.size());
      t.rows.emplace_back();
      t.rows.back().fill(0);
    }
    return t.rows[t.rowOf[first]];
  };
  for (int e = 1; e <= kLastPackedEntry; ++e) {
    std::string_view s = d.entries[e];
    if (s.size() < 2) continue;  // the empty soft line break
    uint16_t& cell = rowFor(uint8_t(s[0]))[uint8_t(s[1])];
    uint8_t code = uint8_t(kEscape + e);
    if (s.size() == 2) {
      cell = uint16_t((cell & 0xFF00) | code);
      continue;
    }
    if (!(cell >> 8)) {
      cell = uint16_t(cell | (t.groups.size() << 8));
      t.groups.emplace_back();
    }
    LongGroup& g = t.groups[cell >> 8];
    LongEntry& entry = g.entries.at(g.count++);
    std::memcpy(entry.text.data(), s.data(), s.size());
    entry.length = uint8_t(s.size());
    entry.code = code;
    std::stable_sort(g.entries.begin(), g.entries.begin() + g.count,
                     [](const LongEntry& a, const LongEntry& b) { return a.length > b.length; });
  }
  for (int c = 0; c < 256; ++c) {
    Literal& l = t.literals[c];
    if (c == '\n') {
      l.length = 0;  // LF never reaches the base
    } else if (c < kEscape || c == kSoftLineBreak) {
      l = {{uint8_t(c), 0}, 1};
    } else {
      l = {{kEscape, uint8_t(c - 127)}, 2};
    }
  }
  return t;
}

const PackTables& packTables() {
  static const PackTables t = makePackTables();
  return t;
}

constexpr size_t kPackChunk = 8192;
constexpr size_t kPackSlack = 64;  // room for the zero-padded tail and the terminator

// Packs from p while p < end and the output stays below oLimit. Every byte from
// p to p + kLongestEntry must be readable, inside the text or zero padding (a
// zero matches nothing).
uint8_t* packRun(const PackTables& t, const uint8_t*& p, const uint8_t* end, uint8_t* o,
                 const uint8_t* oLimit) {
  while (p < end && o < oLimit) {
    const uint8_t c = p[0];
    if (const uint8_t row = t.rowOf[c]) {
      const uint16_t cell = t.rows[row][p[1]];
      if (cell >> 8) {
        const LongGroup& g = t.groups[cell >> 8];
        const LongEntry* found = nullptr;
        for (uint8_t i = 0; i < g.count && !found; ++i) {
          if (std::memcmp(p, g.entries[i].text.data(), g.entries[i].length) == 0) found = &g.entries[i];
        }
        if (found) {
          *o++ = found->code;
          p += found->length;
          continue;
        }
      }
      if (cell & 0xFF) {
        *o++ = uint8_t(cell);
        p += 2;
        continue;
      }
    }
    const Literal& l = t.literals[c];
    o[0] = l.bytes[0];
    o[1] = l.bytes[1];
    o += l.length;
    ++p;
  }
  return o;
}

// Packs text (up to its first zero) and hands the packed bytes, terminator
// included, to sink(data, size) in chunks.
template <class Sink>
void packInto(std::string_view text, Sink&& sink) {
  const PackTables& t = packTables();
  const size_t length = std::min(text.find('\0'), text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + length;

  uint8_t buffer[kPackChunk + kPackSlack];
  uint8_t* o = buffer;
  // Positions below safeEnd have the whole look-ahead window inside the text.
  const uint8_t* safeEnd = length > kLongestEntry - 1 ? end - (kLongestEntry - 1) : p;
  while (p < safeEnd) {
    o = packRun(t, p, safeEnd, o, buffer + kPackChunk);
    if (o >= buffer + kPackChunk) {
      sink(buffer, size_t(o - buffer));
      o = buffer;
    }
  }
  // The last few bytes go through a zero-padded copy, so matching never reads
  // past the text. They produce at most two bytes each.
  uint8_t tail[2 * kLongestEntry] = {};
  const size_t rest = size_t(end - p);
  std::memcpy(tail, p, rest);
  const uint8_t* q = tail;
  o = packRun(t, q, tail + rest, o, buffer + sizeof buffer);
  *o++ = 0;
  sink(buffer, size_t(o - buffer));
}

// ---- Unpacking ----
//
// Each packed byte selects a 16-byte entry: the characters it stands for,
// copied whole, and in its last byte their number, or a mark for the two bytes
// that need more than a copy (the terminator and the escape).

constexpr uint8_t kStopMark = 0xFF;
constexpr uint8_t kEscapeMark = 0xFE;
constexpr size_t kEntrySize = 16;

struct ExpandTable {
  alignas(kEntrySize) std::array<std::array<uint8_t, kEntrySize>, 256> entries{};
  // The character an escape 0x80, x stands for, and whether it stores one.
  std::array<uint8_t, 256> escaped{};
  std::array<uint8_t, 256> escapedLength{};
};

ExpandTable makeExpandTable() {
  const Dictionary& d = dictionary();
  ExpandTable t;
  for (int b = 0; b < 256; ++b) {
    auto& entry = t.entries[b];
    if (b == 0) {
      entry[kEntrySize - 1] = kStopMark;
    } else if (b == kEscape) {
      entry[kEntrySize - 1] = kEscapeMark;
    } else if (b < kEscape) {
      entry[0] = uint8_t(b);
      entry[kEntrySize - 1] = 1;
    } else {
      std::string_view s = d.entries[b - kEscape];
      std::memcpy(entry.data(), s.data(), s.size());
      entry[kEntrySize - 1] = uint8_t(s.size());
    }
    // x + 127 wraps for bytes the packer never writes; a zero would end the
    // text early for every caller, so it is dropped instead.
    t.escaped[b] = uint8_t(b + 127);
    t.escapedLength[b] = t.escaped[b] != 0;
  }
  return t;
}

const ExpandTable& unpackTable() {
  static const ExpandTable t = makeExpandTable();
  return t;
}

// The table for export: LF skipped, CR and the soft line break as lineEnd,
// whether they come as plain bytes or as escapes.
ExpandTable exportTable(char lineEnd) {
  ExpandTable t = unpackTable();
  auto setSingle = [&](uint8_t b, uint8_t c, uint8_t length) {
    t.entries[b] = {};
    t.entries[b][0] = c;
    t.entries[b][kEntrySize - 1] = length;
  };
  setSingle('\n', 0, 0);
  setSingle('\r', uint8_t(lineEnd), 1);
  setSingle(kSoftLineBreak, uint8_t(lineEnd), 1);
  for (int x = 0; x < 256; ++x) {
    if (t.escaped[x] == '\n') t.escapedLength[x] = 0;
    if (t.escaped[x] == '\r' || t.escaped[x] == kSoftLineBreak) t.escaped[x] = uint8_t(lineEnd);
  }
  return t;
}

constexpr size_t kExpandChunk = 8192;

// Expands packed input fed in blocks, handing the characters to
// sink(data, size) in chunks, and stops at the terminator, at the end of the
// last block, or after `limit` characters.
template <class Sink>
class Expander {
 public:
  Expander(const ExpandTable& table, size_t limit, Sink& sink) : t_(table), limit_(limit), sink_(sink) {}

  struct Step {
    size_t consumed;
    bool done;
  };

  // More blocks may follow unless `last`; an escape that ends a block which is
  // not the last is left unconsumed, to come again at the start of the next.
  Step feed(const uint8_t* in, size_t size, bool last) {
    const uint8_t* p = in;
    const uint8_t* end = in + size;
    for (;;) {
      uint8_t* const stopAt = buffer_ + std::min(kExpandChunk, limit_ - stored_);
      uint8_t* o = out_;
      bool done = false;
      while (p < end && o < stopAt) {
        const uint8_t* entry = t_.entries[*p++].data();
        const uint8_t length = entry[kEntrySize - 1];
        if (length < kEscapeMark) [[likely]] {
          std::memcpy(o, entry, kEntrySize);
          o += length;
          continue;
        }
        if (length == kStopMark) {
          done = true;
          break;
        }
        if (p == end) {
          if (last) {
            done = true;
          } else {
            --p;
          }
          break;
        }
        const uint8_t x = *p++;
        if (x == 0) {  // the terminator is never taken as an escaped character
          done = true;
          break;
        }
        *o = t_.escaped[x];
        o += t_.escapedLength[x];
      }
      out_ = o;
      const size_t pending = size_t(out_ - buffer_);
      if (stored_ + pending >= limit_) {
        out_ = buffer_ + (limit_ - stored_);  // an entry crossing the limit is cut
        done = true;
      }
      if (done) {
        finish();
        return {size_t(p - in), true};
      }
      if (out_ >= stopAt) {
        flush();
        continue;
      }
      if (last) finish();
      return {size_t(p - in), last};
    }
  }

 private:
  void flush() {
    sink_(buffer_, size_t(out_ - buffer_));
    stored_ += size_t(out_ - buffer_);
    out_ = buffer_;
  }
  void finish() {
    if (out_ != buffer_) flush();
  }

  const ExpandTable& t_;
  const size_t limit_;
  Sink& sink_;
  size_t stored_ = 0;  // characters already handed to the sink
  uint8_t buffer_[kExpandChunk + kEntrySize];
  uint8_t* out_ = buffer_;
};

constexpr size_t kReadBlock = 8192;

}  // namespace

std::string_view dictionaryEntry(int entry) {
  if (entry < 1 || entry >= kEntryCount) return {};
  return dictionary().entries[entry];
}

void packText(std::string_view text, std::string& out) {
  packInto(text, [&](const uint8_t* data, size_t size) {
    out.append(reinterpret_cast<const char*>(data), size);
  });
}

void packText(std::string_view text, platform::File& out) {
  bool ok = true;
  packInto(text, [&](const uint8_t* data, size_t size) {
    if (ok) ok = out.write(data, size);
  });
}

size_t unpackText(std::span<const uint8_t> packed, std::string& text) {
  text.clear();
  auto sink = [&](const uint8_t* data, size_t size) { text.append(reinterpret_cast<const char*>(data), size); };
  Expander expander(unpackTable(), kMaxUnpackedText, sink);
  return expander.feed(packed.data(), packed.size(), true).consumed;
}

std::string unpackText(platform::File& in) {
  std::string text;
  auto sink = [&](const uint8_t* data, size_t size) { text.append(reinterpret_cast<const char*>(data), size); };
  Expander expander(unpackTable(), kMaxUnpackedText, sink);

  const int64_t start = in.tell();
  int64_t consumed = 0;
  int64_t read = 0;
  uint8_t block[kReadBlock];
  size_t carried = 0;  // an escape left over from the previous block
  for (;;) {
    const size_t got = in.read(block + carried, sizeof block - carried);
    read += int64_t(got);
    const size_t size = carried + got;
    const bool last = carried + got < sizeof block;  // a short read is the end or an error
    const auto step = expander.feed(block, size, last);
    consumed += int64_t(step.consumed);
    if (step.done) break;
    carried = size - step.consumed;
    std::memmove(block, block + step.consumed, carried);
  }
  // The blocks read ahead of the text; go back to just after its last byte.
  if (start >= 0 && consumed != read) in.seek(start + consumed);
  return text;
}

bool expandToFile(std::span<const uint8_t> packed, char lineEnd, platform::File& out) {
  bool ok = true;
  auto sink = [&](const uint8_t* data, size_t size) {
    if (ok) ok = out.write(data, size);
  };
  const ExpandTable table = exportTable(lineEnd);
  Expander expander(table, SIZE_MAX, sink);
  expander.feed(packed.data(), packed.size(), true);
  return ok;
}

}  // namespace msgbase
