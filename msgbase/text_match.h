// Finding a typed text in the texts of messages as a reader's user expects:
// without regard to case, and with the accented letters of the code page
// taken as their plain letters, so that "citta", "CITTA" and "citt\x85" find
// one another. Italian users often type an accent as an apostrophe after the
// vowel ("citta'"): a typed apostrophe right after a vowel at the end of a
// word is dropped, so that it finds the accented letter as well.
//
// The text is folded as it is compared, never copied: a scan looks at thirty-two
// bytes at a time for places where the typed text's first, second and last
// characters may stand, and compares only there.
//
// In a message text, lines begin after CR or LF; a kludge line (one that
// begins with 0x01) ends at CR, LF or the soft line break 0x8D, as the viewer
// splits it. A match on a kludge line counts only when kludges are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace msgbase {

// The byte a CP437 byte is compared as: ASCII and accented letters as their
// plain lower-case letter; every other byte as itself.
uint8_t foldedByte(uint8_t byte);

// `text` with every byte folded.
void foldInto(std::string_view text, std::string& folded);

// Where a match lies in a message text: the line that holds it, from its first
// byte up to (not including) its end, and the match's own position.
struct LineMatch {
  size_t lineStart = 0;
  size_t lineEnd = 0;
  size_t at = 0;
};

class TextMatcher {
 public:
  explicit TextMatcher(std::string_view typed);

  // Nothing to find: an empty text, or blanks only.
  bool empty() const { return needle_.empty(); }
  size_t length() const { return needle_.size(); }
  // The typed text as it is compared: folded.
  std::string_view needle() const { return needle_; }

  // A short text (a name, a subject) holds the typed text.
  bool matches(std::string_view text) const;

  // The first match in a message text that lies on a line shown with or
  // without kludges.
  std::optional<LineMatch> findInText(std::string_view text, bool kludgesShown) const;

  // Where the first match at or after `from` begins, or npos.
  size_t find(std::string_view text, size_t from = 0) const;

  // What a byte must pass to fold to one of the typed characters, as a scan
  // of many bytes at once tests it: (byte | lowMask) == low, or the byte is
  // 0x80 or above and `high` is set. Every byte that folds to the character
  // passes; a few others do too, and the comparison tells them apart.
  struct ByteTest {
    uint8_t lowMask = 0;
    uint8_t low = 0;
    bool high = false;
  };

 private:
  bool matchesAt(const uint8_t* at) const;
  std::string needle_;  // folded
  ByteTest first_, second_, last_;
};

}  // namespace msgbase
