// Control lines and addresses in FidoNet message texts.
//
// A control line starts a line with the byte 0x01 and a keyword ("MSGID: ",
// "INTL ", ...); lines end with CR (LF and the soft line break 0x8D are taken
// as line ends too). Echomail starts with the line "AREA:TAG".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "msgbase/net_address.h"

namespace exchange {

// The value of the first control line with `keyword` ("MSGID:", "INTL", ...),
// from after the keyword and its blanks up to the line end.
std::optional<std::string_view> controlValue(std::string_view text, std::string_view keyword);

// An echomail text's leading "AREA:TAG" line (a 0x01 before it is allowed), or
// nothing for netmail. `rest` is the text after that line.
struct AreaLine {
  std::string tag;  // upper case, blanks around it removed
  std::string_view rest;
};
std::optional<AreaLine> splitAreaLine(std::string_view text);

// "zone:net/node.point@domain" and its shorter forms ("net/node", "node",
// ".point" are taken relative to `base`). Nothing when no number is there.
std::optional<msgbase::NetAddress> parseAddress(std::string_view text, const msgbase::NetAddress& base = {});

// The address of the last " * Origin:" line's parentheses, where echomail
// names its sender.
std::optional<msgbase::NetAddress> originAddress(std::string_view text);

// "z:n/f.p", the point left out when it is 0.
std::string addressText(const msgbase::NetAddress& address);

}  // namespace exchange
