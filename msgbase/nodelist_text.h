// FidoNet nodelists, point lists and nodelist differences as text.
//
// A list is lines of comma-separated fields ending in CR LF (a bare LF is
// taken too), up to an EOF byte 0x1A or the end. Its first line is a comment
// that ends ": ddddd", the 16-bit check value (polynomial x^16 + x^12 + x^5 + 1,
// start 0) of every byte after that line with CR LF line ends, and gives the
// day of the year of its issue as the number before the last colon. Other
// lines beginning ";" are comments. A data line holds at least seven fields:
// keyword (empty, Zone, Region, Host, Hub, Pvt, Hold, Down, Point, or Boss),
// number, system name, place, sysop, phone, speed, then the flags; blanks are
// written "_". Zone, Region and Host set the zone and the net of the nodes
// after them; Point lists a point of the node before it. A point list gives
// "Boss,Z:N/F" on a line of its own, and its points after it with an empty
// keyword.
//
// A difference (NODEDIFF) starts with the first line of the list it edits,
// then commands "Ann" (add the next nn lines), "Cnn" (copy nn lines of the old
// list), "Dnn" (skip nn lines of the old list).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/net_address.h"

namespace msgbase {

inline constexpr uint8_t kNodelistEof = 0x1A;

// The check value of `text` from its second line on, as the first line states it.
uint16_t nodelistCrc(std::string_view text);

struct ListHeader {
  std::string firstLine;           // without its line end
  int day = -1;                    // -1 when the line names none
  std::optional<uint16_t> stated;  // the check value the line gives
  uint16_t computed = 0;           // the check value of the text
  bool matches() const { return stated && *stated == computed; }
};
ListHeader readListHeader(std::string_view text);
// The day the first line names, -1 when none, without the check value's work.
int listDay(std::string_view text);

enum class ListKind { nodes, points, difference };
// A difference when its second line is a command; points when a line begins "Boss,".
ListKind listKindOf(std::string_view text);

struct NodeEntry {
  NetAddress address;
  std::string_view keyword;  // as written, empty for a plain node
  // The fields as written, "_" still in place of blanks; flags are the
  // fields from the eighth on, with their commas.
  std::string_view system, place, sysop, phone, flags;
};

// Every data line of the list in order; `skipped` counts lines that are
// neither comments nor entries. The views point into `text`.
std::vector<NodeEntry> parseNodeList(std::string_view text, int* skipped = nullptr);

struct DiffOutcome {
  bool ok = false;
  std::string text;   // the new list, lines ending CR LF, with an EOF byte
  std::string error;  // why the difference does not apply
};
// The list `difference` makes of `list`: refused when its first line is not
// the list's first line, or its commands go beyond either file.
DiffOutcome applyNodeDiff(std::string_view list, std::string_view difference);

// "Surname, First names" of a name written "First names Surname", the key
// user lists and the nodelist index sort by; a single word gives ", Word".
// Blanks around the name do not count.
std::string surnameFirstKey(std::string_view name);

}  // namespace msgbase
