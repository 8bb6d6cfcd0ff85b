// A text longer than one message of the base holds, cut into parts that each
// read as a message of their own.
//
// The text's head (an AREA line, when it has one, and the block of control
// lines that starts it, MSGID among them) opens every part, so that each part
// carries the original's identity; after the head each part has a SPLIT line
// that names the split and the part:
//
//   ^ASPLIT: 30 Mar 90 11:12:34 @494/4       123   02/03 +++++++++++
//
// at fixed columns counted from the S: the date at 7-24, "@" and the
// splitting station's net/node (its point too when it fits) from 26 in 13
// columns, a number of the original from 39 in 5 columns and a blank, the part
// at 45-46, "/" at 47, the number of parts at 48-49, a blank and eleven "+".
// Parts above 99 show 99 there. Every part but the last ends with the tail
// "\r" + the original's origin line + "\r", so a reader finds each part's
// sender where it finds any message's; a text without an origin line gets no
// tail. Taken without their SPLIT lines, without the head in all but the first
// and without the tail in all but the last, the parts put back together are
// the text byte for byte.
//
// A part ends at a line end when one lies in the second half of its room,
// else where the room ends. A head longer than a quarter of a part is not
// repeated: the SPLIT line then opens every part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct SplitMark {
  std::string date;     // "DD Mon YY HH:MM:SS"
  std::string station;  // "net/node" or "net/node.point", at most 12 characters
};

// The SPLIT line of one part, without its line end.
constexpr size_t kSplitLineLength = 62;

// The parts of `text`, each at most `limit` characters; the text alone when it
// fits. The number of the original is worked out from the text itself, so the
// same text always splits into the same parts.
std::vector<std::string> splitIntoParts(std::string_view text, const SplitMark& mark, size_t limit);

// What tells a message from others in an area's dupe check: its MSGID value
// (of the control lines that start the text, after an AREA line), followed by "\x01" and the part ("02/03") when a SPLIT line names a part
// after the first, so that the parts of one message split elsewhere are not
// taken for each other; nothing without a MSGID.
std::optional<std::string> msgidKeyOf(std::string_view text);
// The same from the MSGID value and the first SPLIT line (without its 0x01;
// empty for none).
std::string msgidKey(std::string_view msgid, std::string_view splitLine);

// The subject of part `part` (from 1) of `total`: "[2/3] " before it, the
// subject cut to keep the whole within `limit` characters.
std::string partSubject(std::string_view subject, size_t part, size_t total, size_t limit);

// The date of a message's date text ("07 Mar 94  14:03:59" or
// "Mon  7 Mar 94 14:03") in the form of the SPLIT line; empty when it is not a date.
std::string splitDateOf(std::string_view dateText);

}  // namespace exchange
