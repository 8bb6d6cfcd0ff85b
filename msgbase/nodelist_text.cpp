/*
 * Reads nodelists, point lists and differences held in memory, and makes a new list from an old
 * one and a difference. Nearly everything goes through Lines, which hands out one line at a time
 * as a view, so nothing is copied until a result needs its own text. The check value alone walks
 * the raw bytes, since it counts line ends that Lines takes off. Parsing carries zone, net, last
 * node and boss from line to line, so the order of the lines decides the addresses.
 */
#include "msgbase/nodelist_text.h"

#include <array>
#include <charconv>

#include "platform/ascii_case.h"

namespace msgbase {
namespace {

// Tables of the check value by bytes, eight at a time: kCrcTables[k][x] is
// the value of the byte x followed by k zero bytes.
using CrcTables = std::array<std::array<uint16_t, 256>, 8>;
// The first table is worked out bit by bit: for byte 1 the value 0x0100 is shifted up to 0x8000,
// and the eighth shift drops that bit and leaves 0x1021. Each further table adds one zero byte to
// the one before, so for byte 1 the second gives 0x2100 ^ 0x1231 = 0x3331.
constexpr CrcTables makeCrcTables() {
  CrcTables tables{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t crc = uint16_t(i << 8);
    for (int bit = 0; bit < 8; ++bit) crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    tables[0][i] = crc;
  }
  for (size_t k = 1; k < tables.size(); ++k)
    for (unsigned i = 0; i < 256; ++i)
      tables[k][i] = uint16_t((tables[k - 1][i] << 8) ^ tables[0][tables[k - 1][i] >> 8]);
  return tables;
}
constexpr CrcTables kCrcTables = makeCrcTables();

// Goes on from `crc`, so a text may be given in pieces with the same result as in one. A CRC is
// linear, so eight bytes can be looked up apart and joined by XOR: the first has seven bytes after
// it and takes t[7], the last takes t[0]. The old value affects only the first two. The bytes are
// read as unsigned because they serve as table indexes.
uint16_t crcOf(uint16_t crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t left = bytes.size();
  const auto& t = kCrcTables;
  for (; left >= 8; left -= 8, p += 8)
    crc = uint16_t(t[7][(crc >> 8) ^ p[0]] ^ t[6][(crc & 0xFF) ^ p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                   t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
  for (; left > 0; --left, ++p) crc = uint16_t((crc << 8) ^ t[0][((crc >> 8) ^ *p) & 0xFF]);
  return crc;
}

// The lines of a list, without their CR LF or LF, up to an EOF byte.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text.substr(0, text.find(char(kNodelistEof)))) {}
  // An empty line is returned as such, but a line end at the very end of the text does not give
  // one more. The views point into the text given to the constructor and stay good when the reader
  // moves on or is replaced.
  bool next(std::string_view& line) {
    if (position_ >= text_.size()) return false;
    size_t end = text_.find('\n', position_);
    if (end == std::string_view::npos) end = text_.size();
    line = text_.substr(position_, end - position_);
    position_ = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// The whole text must be the number: "12a", " 12", "+12", an empty text and a value too large for
// int all give nothing. A minus sign is accepted, so callers check the range.
std::optional<int> numberOf(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "Z:N/F", the boss of a point list.
std::optional<NetAddress> bossAddress(std::string_view text) {
  // "2:332/504" splits at the colon and the slash; a point or domain after the node, as in
  // "504.0", is cut off. The point is left 0 for the caller to fill in.
  const size_t colon = text.find(':'), slash = text.find('/');
  if (colon == std::string_view::npos || slash == std::string_view::npos || slash < colon) return std::nullopt;
  std::string_view nodeText = text.substr(slash + 1);
  nodeText = nodeText.substr(0, nodeText.find_first_of(".@"));
  const auto zone = numberOf(text.substr(0, colon));
  const auto net = numberOf(text.substr(colon + 1, slash - colon - 1));
  const auto node = numberOf(nodeText);
  if (!zone || !net || !node) return std::nullopt;
  return NetAddress{int16_t(*zone), int16_t(*net), int16_t(*node), 0};
}

// A command line of a difference: its letter and count.
bool diffCommand(std::string_view line, char& command, int& count) {
  if (line.size() < 2 || (line[0] != 'A' && line[0] != 'C' && line[0] != 'D')) return false;
  const auto n = numberOf(line.substr(1));
  if (!n || *n < 0) return false;
  command = line[0];
  count = *n;
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

uint16_t nodelistCrc(std::string_view text) {
  text = text.substr(0, text.find(char(kNodelistEof)));
  const size_t second = text.find('\n');
  if (second == std::string_view::npos) return 0;
  // Lines that end CR LF are taken as they stand, a bare LF as CR LF, and a
  // last line without its end as if it had one.
  uint16_t crc = 0;
  size_t start = second + 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // A list written with CR LF throughout goes to crcOf in a single call, which lets it work
    // eight bytes at a time. The test for end < text.size() keeps out a last line that has its CR
    // but no LF; the code below completes that one.
    if (end > start && text[end - 1] == '\r' && end < text.size()) {
      // A run of CR LF lines, up to the next bare LF or the end.
      size_t run = end + 1;
      for (size_t next; run < text.size() && (next = text.find('\n', run)) != std::string_view::npos &&
                        next > run && text[next - 1] == '\r';)
        run = next + 1;
      crc = crcOf(crc, text.substr(start, run - start));
      start = run;
      continue;
    }
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    crc = crcOf(crcOf(crc, line), "\r\n");
    start = end + 1;
  }
  return crc;
}

namespace {

// The first line, its stated check value and its day.
ListHeader firstLineOf(std::string_view text) {
  ListHeader header;
  Lines lines(text);
  std::string_view line;
  if (!lines.next(line)) return header;
  header.firstLine = std::string(line);
  const size_t colon = line.rfind(':');
  if (colon != std::string_view::npos) {
    if (const auto crc = numberOf(trimmed(line.substr(colon + 1))); crc && *crc >= 0 && *crc <= 0xFFFF)
      header.stated = uint16_t(*crc);
    // The day is the last number before the colon.
    size_t end = colon;
    while (end > 0 && line[end - 1] == ' ') --end;
    size_t start = end;
    while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
    if (const auto day = numberOf(line.substr(start, end - start))) header.day = *day;
  }
  return header;
}

}  // namespace

ListHeader readListHeader(std::string_view text) {
  ListHeader header = firstLineOf(text);
  header.computed = nodelistCrc(text);
  return header;
}

int listDay(std::string_view text) { return firstLineOf(text).day; }

ListKind listKindOf(std::string_view text) {
  Lines lines(text);
  std::string_view line;
  char command = 0;
  int count = 0;
  // This test comes first because the lines a difference adds may themselves begin with "Boss,".
  if (lines.next(line) && lines.next(line) && diffCommand(line, command, count)) return ListKind::difference;
  for (Lines all(text); all.next(line);)
    if (line.size() >= 5 && platform::equalIgnoringAsciiCase(line.substr(0, 5), "Boss,")) return ListKind::points;
  return ListKind::nodes;
}

std::vector<NodeEntry> parseNodeList(std::string_view text, int* skipped) {
  std::vector<NodeEntry> entries;
  entries.reserve(text.size() / 64);
  int bad = 0;
  int16_t zone = 0, net = 0;
  std::optional<NetAddress> lastNode, boss;
  Lines lines(text);
  std::string_view line;
  std::array<std::string_view, 7> fields;
  while (lines.next(line)) {
    if (line.empty() || line.front() == ';') continue;
    // Boss,Z:N/F opens the points of that node.
    if (line.size() >= 5 && platform::equalIgnoringAsciiCase(line.substr(0, 5), "Boss,")) {
      // Without a second comma the length becomes huge and substr takes the rest of the line.
      boss = bossAddress(trimmed(line.substr(5, line.find(',', 5) - 5)));
      if (!boss) ++bad;
      continue;
    }
    // Splits off the first seven fields. `field` reaches 7 only when all are there, and `start`
    // then stands where the flags begin, or at the end of the line.
    size_t start = 0, field = 0;
    for (; field < fields.size(); ++field) {
      const size_t comma = line.find(',', start);
      if (comma == std::string_view::npos) {
        fields[field] = line.substr(start);
        start = line.size();
        ++field;
        break;
      }
      fields[field] = line.substr(start, comma - start);
      start = comma + 1;
    }
    // A short line leaves views of earlier lines in `fields`, so nothing is read from them until
    // seven fields were found. The upper limit is what the int16_t parts of an address hold.
    const auto number = field >= fields.size() ? numberOf(fields[1]) : std::nullopt;
    if (!number || *number < 0 || *number > 32767) {
      ++bad;
      continue;
    }
    const std::string_view keyword = fields[0];
    const int16_t n = int16_t(*number);
    NetAddress address;
    if (platform::equalIgnoringAsciiCase(keyword, "Zone")) {
      // A zone is also its own net until a Region or Host follows: Zone,2 is listed as 2:2/0.
      // These three keywords end a Boss group too, after which an empty keyword means a plain node
      // again.
      zone = net = n;
      address = {n, n, 0, 0};
      boss.reset();
    } else if (platform::equalIgnoringAsciiCase(keyword, "Region") || platform::equalIgnoringAsciiCase(keyword, "Host")) {
      net = n;
      address = {zone, n, 0, 0};
      boss.reset();
    } else if (platform::equalIgnoringAsciiCase(keyword, "Point") || (boss && keyword.empty())) {
      // A Boss line in force goes before the last node listed.
      const std::optional<NetAddress>& owner = boss ? boss : lastNode;
      if (!owner) {
        ++bad;
        continue;
      }
      address = *owner;
      address.point = n;
    } else {
      address = {zone, net, n, 0};
    }
    // Points do not become the last node, so several Point lines in a row all belong to the same
    // node.
    if (address.point == 0) lastNode = address;
    entries.push_back({address, keyword, fields[2], fields[3], fields[4], fields[5],
                       start < line.size() ? line.substr(start) : std::string_view{}});
  }
  if (skipped) *skipped = bad;
  return entries;
}

// Works through the old list and the difference side by side, each with its own position. Old
// lines that no command reaches are left out of the result. After a refusal `text` may hold a part
// of the new list, so only `ok` tells whether it can be used.
DiffOutcome applyNodeDiff(std::string_view list, std::string_view difference) {
  DiffOutcome outcome;
  Lines old(list), diff(difference);
  std::string_view oldFirst, diffFirst;
  if (!old.next(oldFirst) || !diff.next(diffFirst) || oldFirst != diffFirst) {
    outcome.error = "its first line is not the first line of the list";
    return outcome;
  }
  // The old list is read from its first line again: the commands count it.
  old = Lines(list);
  outcome.text.reserve(list.size() + difference.size());
  std::string_view line;
  while (diff.next(line)) {
    if (line.empty()) continue;
    char command = 0;
    int count = 0;
    if (!diffCommand(line, command, count)) {
      outcome.error = "\"" + std::string(line.substr(0, 20)) + "\" is not a command";
      return outcome;
    }
    for (int i = 0; i < count; ++i) {
      // Added lines are taken from the difference itself, so they are never read as commands. D
      // reads old lines like C but does not write them.
      Lines& from = command == 'A' ? diff : old;
      if (!from.next(line)) {
        outcome.error = command == 'A' ? "it ends inside its added lines" : "it goes beyond the end of the list";
        return outcome;
      }
      if (command != 'D') outcome.text.append(line).append("\r\n");
    }
  }
  outcome.text.push_back(char(kNodelistEof));
  outcome.ok = true;
  return outcome;
}

// "Anna Maria Rossi" gives "Rossi, Anna Maria": the last word alone is the surname. Letter case is
// kept, and an empty name gives ", ".
std::string surnameFirstKey(std::string_view name) {
  name = trimmed(name);
  const size_t blank = name.rfind(' ');
  if (blank == std::string_view::npos) return ", " + std::string(name);
  return std::string(name.substr(blank + 1)) + ", " + std::string(trimmed(name.substr(0, blank)));
}

}  // namespace msgbase
