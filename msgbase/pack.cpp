#include "msgbase/pack.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "msgbase/byte_words.h"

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
// Every entry the packer produces has at least two characters, so the first
// two bytes at a position decide almost everything: one table, indexed by
// them, gives the step to take there (the entry those two bytes make, or the
// first byte as a literal) and, for the few pairs that begin a longer entry,
// the group of those entries, which are tried first, longest first.
//
// What a position would produce does not depend on where the previous match
// ended, so the text is done in windows of 64 positions: first the step of
// every position is looked up (independent lookups that the processor
// overlaps), then bit masks tell which positions begin a step, and only those
// are written. Walking from step to step instead would make every lookup wait
// for the one before it.

// A step: bits 0-15 the output bytes, 16-17 how many of them, 18-21 how far
// the text advances, 24 set when it takes a two-character entry, 25 set when
// a longer entry may start there, 28-31 the group of those entries.
using Step = uint32_t;

constexpr Step makeStep(uint8_t first, uint8_t second, unsigned outLength, unsigned advance) {
  return Step(first) | (Step(second) << 8) | (Step(outLength) << 16) | (Step(advance) << 18) |
         (Step(advance == 2) << 24);
}
constexpr unsigned outLengthOf(Step s) { return (s >> 16) & 3; }
constexpr unsigned advanceOf(Step s) { return (s >> 18) & 0xF; }
constexpr uint8_t flagsOf(Step s) { return uint8_t(s >> 24); }
constexpr unsigned groupOf(Step s) { return s >> 28; }
constexpr Step withGroup(Step s, unsigned group) { return s | (Step(group) << 28) | (Step(1) << 25); }

// An entry of three to nine characters, compared eight bytes at once.
struct LongEntry {
  uint64_t pattern = 0;
  uint64_t mask = 0;
  uint8_t ninth = 0;  // the ninth character when there is one
  uint8_t length = 0;
  Step step = 0;
};

struct LongGroup {
  std::array<LongEntry, 2> entries{};
  uint8_t count = 0;
};

uint64_t load64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The table index of the two bytes at p, as the host loads them.
uint16_t load16(const uint8_t* p) {
  uint16_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

bool matches(const LongEntry& e, const uint8_t* p) {
  return (load64(p) & e.mask) == e.pattern && (e.length < 9 || p[8] == e.ninth);
}

struct PackTables {
  std::vector<Step> steps = std::vector<Step>(256 * 256);  // indexed by load16 of the pair
  std::array<LongGroup, 16> groups{};                     // group 0 is unused
};

Step literalStep(uint8_t c) {
  if (c == '\n') return makeStep(0, 0, 0, 1);  // LF never reaches the base
  if (c < kEscape || c == kSoftLineBreak) return makeStep(c, 0, 1, 1);
  return makeStep(kEscape, uint8_t(c - 127), 2, 1);
}

PackTables makePackTables() {
  static_assert(kLongestEntry <= 9, "long entries are compared as eight bytes and a ninth");
  const Dictionary& d = dictionary();
  PackTables t;
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      const uint8_t pair[2] = {uint8_t(first), uint8_t(second)};
      t.steps[load16(pair)] = literalStep(uint8_t(first));
    }
  }
  unsigned groupCount = 0;
  for (int e = 1; e <= kLastPackedEntry; ++e) {
    std::string_view s = d.entries[e];
    if (s.size() < 2) continue;  // the empty soft line break
    Step& step = t.steps[load16(reinterpret_cast<const uint8_t*>(s.data()))];
    const auto code = uint8_t(kEscape + e);
    if (s.size() == 2) {
      step = (step & 0xF2000000u) | makeStep(code, 0, 1, 2);
      continue;
    }
    if (!groupOf(step)) step = withGroup(step, ++groupCount);
    LongGroup& g = t.groups.at(groupOf(step));
    LongEntry& entry = g.entries.at(g.count++);
    // Loaded the way the text is, so the comparison does not depend on byte order.
    uint8_t text[8] = {};
    uint8_t mask[8] = {};
    for (size_t i = 0; i < s.size() && i < 8; ++i) {
      text[i] = uint8_t(s[i]);
      mask[i] = 0xFF;
    }
    entry.pattern = load64(text);
    entry.mask = load64(mask);
    entry.ninth = s.size() > 8 ? uint8_t(s[8]) : 0;
    entry.length = uint8_t(s.size());
    entry.step = makeStep(code, 0, 1, unsigned(s.size()));
    std::stable_sort(g.entries.begin(), g.entries.begin() + g.count,
                     [](const LongEntry& a, const LongEntry& b) { return a.length > b.length; });
  }
  return t;
}

const PackTables& packTables() {
  static const PackTables t = makePackTables();
  return t;
}

// Which positions of a window start a step, given the positions where a
// two-character entry matches (bit i for position i) and the first start s.
// The positions below s are already done. Every run of matching positions
// begins at a start, and inside a run every other position is one: the pair
// taken at one position covers the next. So the taken pairs are the positions
// of each run at an even distance from its beginning.
struct WindowStarts {
  uint64_t starts;  // positions that begin a step
  uint64_t pairs;   // starts that take a two-character entry
};

WindowStarts windowStarts(uint64_t pairMatches, unsigned s, unsigned count) {
  constexpr uint64_t kEven = 0x5555555555555555u;
  const uint64_t valid = (count == 64 ? ~uint64_t(0) : (uint64_t(1) << count) - 1) & (~uint64_t(0) << s);
  const uint64_t a = pairMatches & valid;
  const uint64_t runStarts = a & ~(a << 1);
  const uint64_t oddRuns = (a + (runStarts & kEven)) & a;  // the carry clears runs begun at even positions
  const uint64_t evenRuns = a & ~oddRuns;
  const uint64_t pairs = (evenRuns & kEven) | (oddRuns & ~kEven);
  return {valid & ~(pairs << 1), pairs};
}

constexpr unsigned kWindow = 64;                 // positions per window, one bit each
constexpr size_t kPackOutput = 2 * kWindow + 16;  // a step writes at most two bytes

// The longer entry that starts at p, if any: its step, or 0.
Step longMatchAt(const PackTables& t, Step step, const uint8_t* p) {
  const LongGroup& g = t.groups[groupOf(step)];
  for (uint8_t k = 0; k < g.count; ++k) {
    if (matches(g.entries[k], p)) return g.entries[k].step;
  }
  return 0;
}

// Bit 0 of each of eight bytes, into eight bits.
uint64_t gatherBit0(uint64_t bytes) { return ((bytes & 0x0101010101010101u) * 0x0102040810204080u) >> 56; }

// Packs from p until p reaches end, a window of positions at a time, and hands
// each window's output to sink(data, size). Every byte from p to
// p + kLongestEntry must be readable, inside the text or zero padding (a zero
// matches nothing). p may end a few bytes past end, when the last match runs
// over it.
//
// The step at each position of the window is looked up first: those lookups do
// not depend on each other. Where the steps begin then follows from bit masks.
// Entries of three or more characters are tried only at the starts where one
// can begin, and a match moves the next start past it.
template <class Sink>
void packRun(const PackTables& t, const uint8_t*& position, const uint8_t* end, Sink& sink) {
  const Step* const table = t.steps.data();
  Step steps[kWindow];
  alignas(8) uint8_t flags[kWindow + 8] = {};  // read eight at a time; past count they are masked off
  uint8_t out[kPackOutput];
  const uint8_t* p = position;
  unsigned s = 0;  // the first start of the window
  while (p + s < end) {
    const auto count = unsigned(std::min<size_t>(kWindow, size_t(end - p)));
    for (unsigned i = 0; i < count; ++i) {
      const Step step = table[load16(p + i)];
      steps[i] = step;
      flags[i] = flagsOf(step);
    }
    uint64_t pairMatches = 0;
    uint64_t longCandidates = 0;
    for (unsigned k = 0; k < count; k += 8) {
      const uint64_t bytes = load64(flags + k);
      pairMatches |= gatherBit0(bytes) << k;
      longCandidates |= gatherBit0(bytes >> 1) << k;
    }
    if (count < kWindow) {
      pairMatches &= (uint64_t(1) << count) - 1;
      longCandidates &= (uint64_t(1) << count) - 1;
    }

    uint8_t* o = out;
    auto emit = [&](uint64_t starts) {
      for (; starts; starts &= starts - 1) {
        const Step step = steps[std::countr_zero(starts)];
        if constexpr (std::endian::native == std::endian::little) {
          std::memcpy(o, &step, 2);
        } else {
          o[0] = uint8_t(step);
          o[1] = uint8_t(step >> 8);
        }
        o += outLengthOf(step);
      }
    };
    unsigned next = 0;  // the first start after the window, counted from its end
    while (s < count) {
      const WindowStarts w = windowStarts(pairMatches, s, count);
      unsigned f = count;
      Step longStep = 0;
      for (uint64_t c = w.starts & longCandidates; c; c &= c - 1) {
        const auto i = unsigned(std::countr_zero(c));
        if ((longStep = longMatchAt(t, steps[i], p + i))) {
          f = i;
          break;
        }
      }
      if (!longStep) {
        emit(w.starts);
        next = unsigned(w.pairs >> (count - 1)) & 1;  // a pair at the last position covers one more
        s = count;
        break;
      }
      emit(w.starts & ((uint64_t(1) << f) - 1));
      steps[f] = longStep;
      emit(uint64_t(1) << f);
      s = f + advanceOf(longStep);
      next = s > count ? s - count : 0;
    }
    sink(out, size_t(o - out));
    p += count;
    s = next;
  }
  position = p + s;
}

// Packs text (up to its first zero) and hands the packed bytes, terminator
// included, to sink(data, size) in pieces.
template <class Sink>
void packInto(std::string_view text, Sink&& sink) {
  const PackTables& t = packTables();
  const size_t length = std::min(text.find('\0'), text.size());
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + length;
  // Positions below safeEnd have the whole look-ahead window inside the text.
  const uint8_t* safeEnd = length > kLongestEntry - 1 ? end - (kLongestEntry - 1) : p;
  packRun(t, p, safeEnd, sink);
  // The last few bytes go through a zero-padded copy, so matching never reads
  // past the text; the terminator is already in place after them.
  uint8_t tail[2 * kLongestEntry + 1] = {};
  const size_t rest = size_t(end - p);
  std::memcpy(tail, p, rest);
  const uint8_t* q = tail;
  packRun(t, q, tail + rest, sink);
  sink(tail + rest, 1);
}

// ---- Unpacking ----
//
// Each packed byte selects up to seven characters, stored with their number
// as one 64-bit word: the characters in the low bytes, in memory order, and
// the number in the top byte. The word is copied whole and the output moves
// on by the number, so that one table load serves both. Three kinds of byte
// need more than a copy and carry bit 7 in the top byte: the escape, a
// dictionary entry longer than seven characters, and the terminator. The
// escape and its byte are taken in stride through a second table, which
// gives the byte after an escape the character it stands for.

constexpr size_t kWordSize = 8;
constexpr size_t kWordCharacters = 7;
constexpr int kLengthShift = 56;
constexpr uint8_t kSlowMark = 0x80;
constexpr uint8_t kEscapeMark = kSlowMark | 1;
constexpr uint8_t kLongEntryMark = kSlowMark | 2;
constexpr uint8_t kEndMark = kSlowMark | 3;

constexpr uint8_t lengthOf(uint64_t word) { return uint8_t(word >> kLengthShift); }
constexpr bool isSlow(uint64_t word) { return word >> 63; }

struct ExpandTable {
  std::array<uint64_t, 256> words{};  // characters and their number, as above
  // The character an escape 0x80, x stands for, and whether it stores one.
  std::array<uint8_t, 256> escaped{};
  std::array<uint8_t, 256> escapedLength{};
  // The same for the fast path, which takes an escape and its byte in its
  // stride: entry b for a byte as it comes, the escape storing nothing, and
  // entry 256 + x for the byte x after an escape (marked when x is 0, the
  // terminator, or another escape: the slow path takes those).
  std::array<uint64_t, 512> strideWords{};
};

uint64_t markedWord(uint8_t mark) { return uint64_t(mark) << kLengthShift; }

void fillStrideEntries(ExpandTable& t) {
  for (int b = 0; b < 256; ++b) {
    t.strideWords[size_t(b)] = t.words[size_t(b)];
    t.strideWords[size_t(256 + b)] = t.escaped[size_t(b)] | uint64_t(t.escapedLength[size_t(b)]) << kLengthShift;
  }
  t.strideWords[kEscape] = 0;
  t.strideWords[256] = markedWord(kEndMark);
  t.strideWords[256 + kEscape] = markedWord(kEscapeMark);
}

void setEntry(ExpandTable& t, uint8_t b, std::string_view chars) {
  if (chars.size() > kWordCharacters) {
    t.words[b] = markedWord(kLongEntryMark);
    return;
  }
  uint8_t word[kWordSize] = {};
  std::memcpy(word, chars.data(), chars.size());
  uint64_t characters;
  std::memcpy(&characters, word, kWordSize);
  // On a little-endian machine the last byte of memory order is the top byte.
  static_assert(std::endian::native == std::endian::little);
  t.words[b] = characters | uint64_t(chars.size()) << kLengthShift;
}

ExpandTable makeExpandTable() {
  const Dictionary& d = dictionary();
  ExpandTable t;
  t.words[0] = markedWord(kEndMark);
  for (int b = 1; b < 256; ++b) {
    if (b == kEscape) {
      t.words[b] = markedWord(kEscapeMark);
    } else if (b < kEscape) {
      const char c = char(b);
      setEntry(t, uint8_t(b), std::string_view(&c, 1));
    } else {
      setEntry(t, uint8_t(b), d.entries[b - kEscape]);
    }
  }
  for (int x = 0; x < 256; ++x) {
    // x + 127 wraps for bytes the packer never writes; a zero would end the
    // text early for every caller, so it is dropped instead.
    t.escaped[x] = uint8_t(x + 127);
    t.escapedLength[x] = t.escaped[x] != 0;
  }
  fillStrideEntries(t);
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
  setEntry(t, '\n', "");
  setEntry(t, '\r', std::string_view(&lineEnd, 1));
  setEntry(t, kSoftLineBreak, std::string_view(&lineEnd, 1));
  for (int x = 0; x < 256; ++x) {
    if (t.escaped[x] == '\n') t.escapedLength[x] = 0;
    if (t.escaped[x] == '\r' || t.escaped[x] == kSoftLineBreak) t.escaped[x] = uint8_t(lineEnd);
  }
  fillStrideEntries(t);
  return t;
}

constexpr size_t kExpandChunk = 8192;
constexpr size_t kExpandSlack = 16;  // a copy may write past what it stores

// Expands packed input fed in blocks, handing the characters to
// sink(data, size) in chunks, and stops at the terminator, at the end of the
// last block, or after `limit` characters.
template <class Sink>
class Expander {
 public:
  Expander(const ExpandTable& table, size_t limit, Sink& sink) : t_(table), limit_(limit), sink_(sink) {}

  struct Progress {
    size_t consumed;
    bool done;
  };

  // More blocks may follow unless `last`; an escape that ends a block which is
  // not the last is left unconsumed, to come again at the start of the next.
  // The text ends at the first zero byte, which is consumed; a zero after an
  // escape is that terminator as well.
  Progress feed(const uint8_t* in, size_t size, bool last) {
    const uint8_t* const end = in + size;
    const uint8_t* p = in;
    // Locals, so that the stores through o (which may alias anything) do not
    // make the compiler load them again for every byte.
    const uint64_t* const words = t_.words.data();
    const uint64_t* const stride = t_.strideWords.data();
    for (;;) {
      const size_t pending = size_t(out_ - buffer_);
      if (stored_ + pending >= limit_) {
        out_ = buffer_ + (limit_ - stored_);  // an entry crossing the limit is cut
        finish();
        // Bytes that store nothing and then the terminator may still follow:
        // they are taken too, so that a text of exactly the limit's size is
        // read whole and leaves the stream after its end.
        while (p < end && words[*p] == 0) ++p;
        if (p < end && *p == 0) return {size_t(p + 1 - in), true};
        if (p < end) return {size_t(p - in), true};
        return {size_t(p - in), last};
      }
      // The last entry may have run past the chunk into the slack.
      const size_t room = pending >= kExpandChunk ? 0 : std::min(kExpandChunk - pending, limit_ - stored_ - pending);
      if (room == 0) {
        flush();
        continue;
      }
      if (p == end) break;
      // A packed byte stores at most kLongestEntry characters; near the limit
      // the bytes go one at a time.
      const uint8_t* const stop = p + std::min(size_t(end - p), std::max<size_t>(room / kLongestEntry, 1));
      uint8_t* o = out_;
      while (p < stop) {
        // Two bytes at a time, an escape and the byte after it taken in
        // stride, so that an escape costs no branch. Both words are loaded
        // before the first store, which could alias the tables. When one of
        // them is marked, the one before it is stored and the marked byte
        // (from its escape, when an escape came just before) is taken below.
        // Whether a byte is the escape is a comparison rather than a table
        // load: loads are what this loop runs short of.
        unsigned carried = 0;  // 256 when the last byte of the two before was an escape
        while (stop - p >= 2) {
          const unsigned b0 = p[0], b1 = p[1];
          const unsigned i0 = b0 + carried, i1 = b1 + (unsigned(b0 == kEscape) << 8);
          const uint64_t w0 = stride[i0], w1 = stride[i1];
          if (isSlow(w0 | w1)) [[unlikely]] {
            const bool second = !isSlow(w0);
            std::memcpy(o, &w0, kWordSize);
            o += second ? lengthOf(w0) : 0;
            p += int(second) - int((second ? i1 : i0) >> 8);  // the escape stored nothing: it is taken again
            carried = 0;
            break;
          }
          std::memcpy(o, &w0, kWordSize);
          o += lengthOf(w0);
          std::memcpy(o, &w1, kWordSize);
          o += lengthOf(w1);
          carried = unsigned(b1 == kEscape) << 8;
          p += 2;
        }
        // An escape that ended the last two is taken again below, with its byte.
        if (carried) --p;
        // Then one at a time, up to and including the marked byte.
        while (p < stop) {
          const uint8_t b = *p++;
          const uint64_t word = words[b];
          if (!isSlow(word)) [[likely]] {
            std::memcpy(o, &word, kWordSize);
            o += lengthOf(word);
            continue;
          }
          const uint8_t mark = lengthOf(word);
          if (mark == kLongEntryMark) {
            const std::string_view chars = dictionary().entries[b - kEscape];
            std::memcpy(o, chars.data(), chars.size());
            o += chars.size();
          } else if (mark == kEndMark) {
            out_ = o;
            finish();
            return {size_t(p - in), true};
          } else if (p < end && *p != 0) {
            const uint8_t x = *p++;
            *o = t_.escaped[x];
            o += t_.escapedLength[x];
          } else if (p == end && !last) {  // the escaped byte is in the next block
            out_ = o;
            return {size_t(p - 1 - in), false};
          }
          break;
        }
      }
      out_ = o;
    }
    if (last) finish();
    return {size, last};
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
  uint8_t buffer_[kExpandChunk + kExpandSlack];
  uint8_t* out_ = buffer_;
};

constexpr size_t kReadBlock = 8192;

// Short packed stretches, such as the control lines at the start of a text,
// are mostly characters below 0x80 standing for themselves: those come in runs
// and are copied eight at a time, the other bytes expanded one by one. So
// short a stretch cannot reach the length limit, so it is not watched.
constexpr size_t kShortPacked = 128;

size_t unpackShort(std::span<const uint8_t> packed, std::string& text) {
  using namespace byte_words;
  const ExpandTable& t = unpackTable();
  uint8_t out[kShortPacked * kLongestEntry + kExpandSlack];  // copies may write past the last character
  static_assert(kShortPacked * kLongestEntry <= kMaxUnpackedText);
  const uint8_t* p = packed.data();
  const uint8_t* const end = p + packed.size();
  uint8_t* o = out;
  while (p < end) {
#if defined(__SSE2__)
    if (end - p >= 16) {
      // The characters before the first byte that is 0 or 0x80 and above:
      // those are the bytes below 1 taken as signed.
      const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto others = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(chunk, _mm_set1_epi8(1))));
      const size_t run = others ? size_t(std::countr_zero(others)) : 16;
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), chunk);
      o += run;
      p += run;
      if (run == 16) continue;
    } else
#endif
    if (end - p >= 8) {
      // The characters before the first byte that is 0 or 0x80 and above.
      const uint64_t word = wordAt(p);
      const uint64_t others = (word & ~kLowSevenBits) | zeroBytes(word);
      const size_t run = others ? firstMarkedByte(others) : 8;
      std::memcpy(o, p, 8);
      o += run;
      p += run;
      if (run == 8) continue;
    } else if (*p != 0 && *p < kEscape) {
      *o++ = *p++;
      continue;
    }
    const uint8_t b = *p++;
    const uint64_t word = t.words[b];
    if (!isSlow(word)) {
      std::memcpy(o, &word, kWordSize);
      o += lengthOf(word);
      continue;
    }
    const uint8_t mark = lengthOf(word);
    if (mark == kEndMark) break;
    if (mark == kLongEntryMark) {
      const std::string_view chars = dictionary().entries[b - kEscape];
      std::memcpy(o, chars.data(), chars.size());
      o += chars.size();
    } else if (p < end && *p != 0) {  // an escape and its byte; one before the end or a zero stores nothing
      const uint8_t x = *p++;
      *o = t.escaped[x];
      o += t.escapedLength[x];
    }
  }
  text.assign(reinterpret_cast<const char*>(out), size_t(o - out));
  return size_t(p - packed.data());
}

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
  if (packed.size() <= kShortPacked) return unpackShort(packed, text);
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
    const auto progress = expander.feed(block, size, last);
    consumed += int64_t(progress.consumed);
    if (progress.done) break;
    carried = size - progress.consumed;
    std::memmove(block, block + progress.consumed, carried);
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
