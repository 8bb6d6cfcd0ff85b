// Arbitrary bytes taken as a text to store in parts of at most a given size:
// every part fits, each carries a SPLIT line that names it, and, where the
// text has no origin line to repeat, the parts join back into the text. The
// dupe key and the date of a SPLIT line are read from the same bytes.
//
// Input layout: the part size (a word, 1024 to 29999), then the text.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/text_parts.h"
#include "fuzz/fuzz_support.h"
#include "platform/format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const size_t limit = 1024 + input.word() % (29999 - 1024 + 1);
  const std::string_view text = input.rest();
  (void)exchange::msgidKeyOf(text);
  (void)exchange::splitDateOf(text.substr(0, 24));

  const exchange::SplitMark mark{"01 Jan 80 00:00:00", "FUZZ/MARK"};
  const std::vector<std::string> parts = exchange::splitIntoParts(text, mark, limit);
  fuzz::require(!parts.empty(), "no part");
  if (parts.size() == 1) {
    fuzz::require(text.size() <= limit && parts[0] == text, "a text that fits is changed");
    return 0;
  }
  for (const std::string& part : parts) fuzz::require(part.size() <= limit, "a part is longer than the limit");
  // The SPLIT lines are found by what they say, unless the text says it too.
  const std::string marker = "\x01SPLIT: " + mark.date + " @FUZZ/MARK";
  if (text.find(marker) != std::string_view::npos) return 0;
  const size_t head = parts[0].find(marker);
  fuzz::require(head != std::string::npos, "the first part has no SPLIT line");
  std::string joined;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    fuzz::require(part.compare(0, head, parts[0], 0, head) == 0, "a part does not start with the text's head");
    const std::string line = part.substr(head, exchange::kSplitLineLength + 2);
    const std::string counts = platform::format("%02d/%02d", int(i + 1 < 99 ? i + 1 : 99),
                                                int(parts.size() < 99 ? parts.size() : 99));
    fuzz::require(line.size() == exchange::kSplitLineLength + 2 && line.compare(46, 5, counts) == 0 &&
                      line.back() == '\r',
                  "a SPLIT line does not name its part");
    std::string body = part;
    body.erase(head, line.size());
    if (i > 0) body.erase(0, head);
    joined += body;
  }
  if (text.find(" * Origin:") == std::string_view::npos)
    fuzz::require(joined == text, "the parts do not join back into the text");
  return 0;
}
