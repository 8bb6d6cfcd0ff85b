// Arbitrary bytes taken as a message text and as an address typed: the control
// lines, the AREA line and the origin line are read from the text, and the
// addresses read from any of them are written back and read again unchanged.
//
// Input layout: the default address (four words), the typed address (a piece
// of up to 120 bytes), the keyword looked for (a piece of up to 16 bytes),
// then the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "msgbase/control_lines.h"
#include "reader/compose/address_input.h"

namespace {

bool hasLineEnd(std::string_view text) { return text.find_first_of("\r\n\x8D") != std::string_view::npos; }

bool within(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

// Addresses read back from their text: only numbers from 0 to 32767 are read,
// so the defaults are kept to those.
void requireWrittenBack(const msgbase::NetAddress& address, const msgbase::NetAddress& defaults) {
  const auto again = msgbase::parseNetAddress(msgbase::formatCompactAddress(address), defaults);
  fuzz::require(again && *again == address, "an address does not read back from its text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  msgbase::NetAddress defaults;
  defaults.zone = int16_t(input.word() & 0x7FFF);
  defaults.net = int16_t(input.word() & 0x7FFF);
  defaults.node = int16_t(input.word() & 0x7FFF);
  defaults.point = int16_t(input.word() & 0x7FFF);
  const std::string typed(input.piece(120));
  const std::string keyword(input.piece(16));
  const std::string_view text = input.rest();

  if (auto address = msgbase::parseNetAddress(typed, defaults)) {
    fuzz::require(address->zone >= 0 && address->net >= 0 && address->node >= 0 && address->point >= 0,
            "a negative part read from a text");
    requireWrittenBack(*address, defaults);
  }
  if (auto origin = msgbase::originLineAddress(text)) requireWrittenBack(*origin, {});
  if (!keyword.empty()) {
    if (auto value = msgbase::controlValue(text, keyword)) {
      fuzz::require(within(*value, text), "a control value outside the text");
      fuzz::require(!hasLineEnd(*value), "a control value holds a line end");
      fuzz::require(value->empty() || (value->front() != ' ' && value->back() != ' '), "blanks around a control value");
    }
  }
  if (auto area = msgbase::splitAreaLine(text)) {
    fuzz::require(!hasLineEnd(area->tag), "an area tag holds a line end");
    fuzz::require(within(area->rest, text), "the text after the AREA line is not part of the text");
  }

  msgbase::NetAddress destination{1, 2, 3, 4};
  std::string internet = "left over";
  const int empty = reader::parseAddress(typed, defaults, destination, internet);
  fuzz::require(empty == (typed.find_first_not_of(' ') == std::string::npos ? 1 : 0), "the empty answer is not told");
  fuzz::require(internet.size() <= reader::kMaxInternetAddress, "an Internet address longer than its field");
  if (empty) fuzz::require(destination == msgbase::NetAddress{1, 2, 3, 4}, "an empty answer changed the destination");
  return 0;
}
