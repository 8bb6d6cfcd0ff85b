#include "msgbase/text_match.h"

#include <algorithm>
#include <array>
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
  for (int b = 0; b < 256; ++b) table[size_t(b)] = uint8_t(b);
  for (int b = 'A'; b <= 'Z'; ++b) table[size_t(b)] = uint8_t(b - 'A' + 'a');
  for (int b = 0x80; b <= 0xA5; ++b)
    if (kAccented[b - 0x80] != 0) table[size_t(b)] = uint8_t(kAccented[b - 0x80]);
  return table;
}

constexpr std::array<uint8_t, 256> kFold = makeFoldTable();

bool isFoldedVowel(uint8_t c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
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
    const bool afterVowel = !needle.empty() && isFoldedVowel(uint8_t(needle.back()));
    const bool endsWord = i + 1 == folded.size() || !isFoldedLetter(uint8_t(folded[i + 1]));
    if (apostrophe && afterVowel && endsWord) continue;
    needle.push_back(char(c));
  }
  if (needle.find_first_not_of(' ') == std::string::npos) needle.clear();
  return needle;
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

TextMatcher::TextMatcher(std::string_view typed) : needle_(foldTyped(typed)) {}

size_t TextMatcher::findFolded(std::string_view folded, size_t from) const {
  if (needle_.empty() || from > folded.size()) return std::string_view::npos;
  const void* hit = ::memmem(folded.data() + from, folded.size() - from, needle_.data(), needle_.size());
  return hit ? size_t(static_cast<const char*>(hit) - folded.data()) : std::string_view::npos;
}

bool TextMatcher::matches(std::string_view text) const {
  if (needle_.empty() || text.size() < needle_.size()) return false;
  std::array<char, 256> buffer;
  std::string owned;
  std::string_view folded;
  if (text.size() <= buffer.size()) {
    for (size_t i = 0; i < text.size(); ++i) buffer[i] = char(kFold[uint8_t(text[i])]);
    folded = std::string_view(buffer.data(), text.size());
  } else {
    foldInto(text, owned);
    folded = owned;
  }
  return findFolded(folded, 0) != std::string_view::npos;
}

std::optional<LineMatch> TextMatcher::findInText(std::string_view text, bool kludgesShown,
                                                 std::string& scratch) const {
  foldInto(text, scratch);
  const std::string_view folded = scratch;
  for (size_t from = 0;;) {
    const size_t at = findFolded(folded, from);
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
