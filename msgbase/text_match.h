// Finding a typed text in the texts of messages as a reader's user expects:
// without regard to case, and with the accented letters of the code page
// taken as their plain letters, so that "citta", "CITTA" and "citt\x85" find
// one another. Italian users often type an accent as an apostrophe after the
// vowel ("citta'"): a typed apostrophe right after a vowel at the end of a
// word is dropped, so that it finds the accented letter as well.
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

  // A short text (a name, a subject) holds the typed text.
  bool matches(std::string_view text) const;

  // The first match in a message text that lies on a line shown with or
  // without kludges. `scratch` keeps the folded copy between calls, so a scan
  // of many messages does not allocate for each.
  std::optional<LineMatch> findInText(std::string_view text, bool kludgesShown, std::string& scratch) const;

 private:
  size_t findFolded(std::string_view folded, size_t from) const;
  std::string needle_;  // folded
};

}  // namespace msgbase
