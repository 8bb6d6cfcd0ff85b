// Arbitrary bytes taken as a typed text and a message text: a match found is
// the typed text, folded, on the line reported; with kludges shown every text
// that holds the typed text is found, and hiding kludges only takes matches
// away; the scan finds what a search of the folded text finds.
//
// Input layout: the typed text (a piece of up to 80 bytes), then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "msgbase/text_match.h"

namespace {

std::string folded(std::string_view text) {
  std::string out;
  msgbase::foldInto(text, out);
  return out;
}

void requireMatchOnItsLine(const msgbase::TextMatcher& matcher, std::string_view text,
                           const msgbase::LineMatch& match) {
  fuzz::require(match.lineStart <= match.at && match.at < match.lineEnd && match.lineEnd <= text.size(),
          "a match outside the line reported");
  fuzz::require(match.at + matcher.length() <= text.size(), "a match past the text");
  const std::string_view line = text.substr(match.lineStart, match.lineEnd - match.lineStart);
  fuzz::require(line.find_first_of("\r\n") == std::string_view::npos, "a line reported holds a line end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  // Typed on one line: the line ends of a piece are left out.
  std::string typed(input.piece(80));
  std::erase_if(typed, [](char c) { return c == '\r' || c == '\n'; });
  const std::string_view text = input.rest();
  const msgbase::TextMatcher matcher(typed);
  if (matcher.empty()) return 0;

  const auto shown = matcher.findInText(text, true);
  const auto hidden = matcher.findInText(text, false);
  if (shown) requireMatchOnItsLine(matcher, text, *shown);
  if (hidden) {
    requireMatchOnItsLine(matcher, text, *hidden);
    fuzz::require(shown.has_value(), "found with kludges hidden but not with them shown");
    fuzz::require(text[hidden->lineStart] != '\x01', "a match on a hidden kludge line");
  }
  const bool holds = matcher.matches(text);
  fuzz::require(holds == shown.has_value() || folded(typed).find('\x01') != std::string::npos,
          "a text that holds the typed text is not found in it");
  // The scan folds as it compares: every match it finds is where the folded
  // copy has one, from any place on.
  const std::string foldedText = folded(text);
  for (size_t from = 0; from <= text.size(); from += 1 + from / 4) {
    const size_t expected = foldedText.find(matcher.needle(), from);
    fuzz::require(matcher.find(text, from) == expected, "the scan and the folded copy disagree");
  }
  return 0;
}
