/*
 * Sorts the typed text by its first character after trimming: a point means a point number alone,
 * a digit a network address, anything else an Internet address. A network address is read from
 * left to right, each separator found moving the start of the next part.
 */
#include "reader/compose/address_input.h"

#include "platform/numbers.h"

namespace reader {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number right after the character at `mark`.
int16_t numberAfter(std::string_view text, size_t mark) { return platform::leadingInt16(text.substr(mark + 1)); }

}  // namespace

int parseAddress(std::string_view typed, const msgbase::NetAddress& defaults, msgbase::NetAddress& destination,
                 std::string& internetAddress) {
  internetAddress.clear();
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return 1;

  if (typed.front() == '.') {
    destination = defaults;
    destination.point = numberAfter(typed, 0);
    return 0;
  }
  if (!isDigit(typed.front())) {
    internetAddress = std::string(typed.substr(0, kMaxInternetAddress));
    return 0;
  }
  msgbase::NetAddress address = defaults;
  size_t at = 0;  // where the next part starts
  if (const size_t colon = typed.find(':'); colon != std::string_view::npos) {
    address.zone = platform::leadingInt16(typed);
    at = colon + 1;
  }
  // The search begins after the zone. For "2:5" with default 9:8/7.3 there is no slash, so net 8
  // stays, 5 is the node and the result is 2:8/5.0.
  if (const size_t slash = typed.find('/', at); slash != std::string_view::npos) {
    address.net = platform::leadingInt16(typed.substr(at));
    at = slash + 1;
  }
  address.node = platform::leadingInt16(typed.substr(at));
  const size_t dot = typed.find('.', at);
  // The default's point is not kept here: "100" means the node itself, point 0.
  address.point = dot == std::string_view::npos ? 0 : numberAfter(typed, dot);
  destination = address;
  return 0;
}

}  // namespace reader
