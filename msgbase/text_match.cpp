#include "msgbase/text_match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace msgbase {
namespace {

constexpr uint8_t kKludgeStart = 0x01;
constexpr uint8_t kSoftLineBreak = 0x8D;

// The accented letters of the code page, 0x80 to 0xA5, as plain letters; 0
// for the signs among them, which stay as they are. The capital AE (0x92)
// folds to the small one.
constexpr char kAccented[] =
    "cueaaaaceeeiiiaae\x91\x91ooouuyou\0\0\0\0\0aiounn";

constexpr std::array<uint8_t, 256> makeFoldTable() {
  std::array<uint8_t, 256> table{};
  // Every byte first stands for itself, then letters are overlaid: 'Q' (0x51) becomes 0x71, and
  // 0x85, entry 5 of kAccented, becomes 'a'.
  for (int b = 0; b < 256; ++b) table[size_t(b)] = uint8_t(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[size_t(b)] = uint8_t(b - 'A' + 'a');
  for (int b = 0x80; b <= 0xA5; ++b)
    if (kAccented[b - 0x80] != 0) table[size_t(b)] = uint8_t(kAccented[b - 0x80]);
  return table;
}

constexpr std::array<uint8_t, 256> kFold = makeFoldTable();

bool isFoldedVowel(uint8_t c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
// 0x91 is the small ae that both ae letters fold to, so it counts as a letter when the end of a
// word is looked for.
bool isFoldedLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || c == 0x91; }
bool isLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// The typed text folded, an apostrophe that stands for an accent dropped.
std::string foldTyped(std::string_view typed) {
  std::string folded;
  foldInto(typed, folded);
  std::string needle;
  for (size_t i = 0; i < folded.size(); ++i) {
    const uint8_t c = uint8_t(folded[i]);
    const bool apostrophe = c == '\'' || c == '`';
    // This looks at the needle built so far, not at the folded input, so a second apostrophe after
    // a dropped one still follows the vowel and is dropped too.
    const bool afterVowel = !needle.empty() && isFoldedVowel(uint8_t(needle.back()));
    const bool endsWord = i + 1 == folded.size() || !isFoldedLetter(uint8_t(folded[i + 1]));
    // "citta'" becomes "citta", while "l'acqua" keeps its apostrophe because 'l' is no vowel.
    if (apostrophe && afterVowel && endsWord) continue;
    needle.push_back(char(c));
  }
  if (needle.find_first_not_of(' ') == std::string::npos) needle.clear();
  return needle;
}

// The test of bytes that may fold to the folded character `c`.
TextMatcher::ByteTest byteTest(uint8_t c) {
  TextMatcher::ByteTest test;
  test.lowMask = c >= 'a' && c <= 'z' ? 0x20 : 0;
  test.low = c;
  for (int b = 0x80; b < 256; ++b) test.high |= kFold[size_t(b)] == c;
  return test;
}

// The places among the thirty-two from `p` where a match may begin: bit i set
// when the bytes at p + i, p + i + secondAt and p + i + lastAt pass the tests
// of the first, second and last typed characters. The thirty-two bytes of
// each are tested side by side; the top bit of each result is then gathered
// by a multiplication, eight at a time. It is always inlined, so that the
// scan built for wide vectors does all of it with them, and no vector is
// passed between functions.
constexpr size_t kLanes = 32;

[[gnu::always_inline]] inline uint32_t candidatePlaces(const uint8_t* p, size_t secondAt, size_t lastAt,
                                                       const TextMatcher::ByteTest (&tests)[3]) {
  typedef uint8_t Lanes __attribute__((vector_size(kLanes)));
  typedef int8_t SignedLanes __attribute__((vector_size(kLanes)));
  Lanes all;
  const size_t offsets[3] = {0, secondAt, lastAt};
  for (int t = 0; t < 3; ++t) {
    Lanes bytes;
    std::memcpy(&bytes, p + offsets[t], sizeof bytes);
    const uint8_t highMask = tests[t].high ? 0xFF : 0;
    const Lanes passed = Lanes((bytes | tests[t].lowMask) == tests[t].low) | (Lanes(SignedLanes(bytes) < 0) & highMask);
    all = t == 0 ? passed : all & passed;
  }
  uint64_t eights[kLanes / 8];
  std::memcpy(eights, &all, sizeof eights);
  if ((eights[0] | eights[1] | eights[2] | eights[3]) == 0) return 0;
  constexpr uint64_t kTopBits = 0x8080808080808080u, kGather = 0x0002040810204081u;
  static_assert(std::endian::native == std::endian::little && kLanes == 32);
  uint32_t mask = 0;
  for (size_t i = 0; i < kLanes / 8; ++i) mask |= uint32_t(((eights[i] & kTopBits) * kGather) >> 56) << (8 * i);
  return mask;
}

// The end of a kludge line that starts at `start`.
size_t kludgeEnd(std::string_view text, size_t start) {
  size_t p = start;
  while (p < text.size() && !isLineEnd(uint8_t(text[p])) && uint8_t(text[p]) != kSoftLineBreak) ++p;
  return p;
}

}  // namespace

uint8_t foldedByte(uint8_t byte) { return kFold[byte]; }

void foldInto(std::string_view text, std::string& folded) {
  folded.resize(text.size());
  const auto* in = reinterpret_cast<const uint8_t*>(text.data());
  auto* out = reinterpret_cast<uint8_t*>(folded.data());
  for (size_t i = 0; i < text.size(); ++i) out[i] = kFold[in[i]];
}

TextMatcher::TextMatcher(std::string_view typed) : needle_(foldTyped(typed)) {
  if (needle_.empty()) return;
  first_ = byteTest(uint8_t(needle_.front()));
  second_ = byteTest(uint8_t(needle_[needle_.size() > 2 ? 1 : 0]));
  last_ = byteTest(uint8_t(needle_.back()));
}

bool TextMatcher::matchesAt(const uint8_t* at) const {
  const auto* needle = reinterpret_cast<const uint8_t*>(needle_.data());
  for (size_t i = 0; i < needle_.size(); ++i)
    if (kFold[at[i]] != needle[i]) return false;
  return true;
}

// Built twice on x86-64, and the processor's best taken when the program
// starts: with wide vectors the scan takes its thirty-two places in one step.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
size_t TextMatcher::find(std::string_view text, size_t from) const {
  const size_t n = needle_.size();
  if (n == 0 || from > text.size() || text.size() - from < n) return std::string_view::npos;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const size_t lastStart = text.size() - n;  // the last place a match can begin
  size_t i = from;
  // Thirty-two places at a time while the last character's bytes are in the text.
  const size_t secondAt = n > 2 ? 1 : 0;
  const ByteTest tests[3] = {first_, second_, last_};
  for (; text.size() - i >= n - 1 + kLanes; i += kLanes) {
    for (uint32_t places = candidatePlaces(bytes + i, secondAt, n - 1, tests); places; places &= places - 1) {
      const size_t at = i + size_t(std::countr_zero(places));
      if (matchesAt(bytes + at)) return at;
    }
  }
  for (; i <= lastStart; ++i)
    if (matchesAt(bytes + i)) return i;
  return std::string_view::npos;
}

bool TextMatcher::matches(std::string_view text) const { return find(text) != std::string_view::npos; }

std::optional<LineMatch> TextMatcher::findInText(std::string_view text, bool kludgesShown) const {
  for (size_t from = 0;;) {
    const size_t at = find(text, from);
    if (at == std::string_view::npos) return std::nullopt;
    size_t start = at;
    while (start > 0 && !isLineEnd(uint8_t(text[start - 1]))) --start;
    // A kludge line may end at a soft line break, with a shown line after it.
    bool onKludge = false;
    while (start < text.size() && uint8_t(text[start]) == kKludgeStart) {
      const size_t end = kludgeEnd(text, start);
      if (at <= end || end == text.size() || isLineEnd(uint8_t(text[end]))) {
        onKludge = true;
        break;
      }
      start = end + 1;
    }
    if (onKludge && !kludgesShown) {
      // A match may begin at the break that ends the kludge.
      from = std::max(at + 1, kludgeEnd(text, start));
      continue;
    }
    size_t end = at;
    while (end < text.size() && !isLineEnd(uint8_t(text[end]))) ++end;
    return LineMatch{start, end, at};
  }
}

}  // namespace msgbase
