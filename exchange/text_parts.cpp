#include "exchange/text_parts.h"

#include <algorithm>

#include "msgbase/control_lines.h"
#include "msgbase/message_date.h"
#include "platform/ascii_case.h"
#include "platform/format.h"

namespace exchange {

namespace {

// An origin line longer than this is copied into the tails shortened to its
// start and the parentheses that name the sender.
constexpr size_t kTailOriginMax = 160;
constexpr size_t kSplitNumbers = 100000;  // the SPLIT line's number has five columns

// Past the line that goes on at `at`, a CR LF counted as one line end.
size_t pastLine(std::string_view text, size_t at) {
  size_t end = msgbase::lineEnd(text, at);
  if (end < text.size()) ++end;
  if (end < text.size() && text[end - 1] == '\r' && text[end] == '\n') ++end;
  return end;
}

// The length of the head: an AREA line and the control lines that follow it.
size_t headLength(std::string_view text) {
  size_t at = 0;
  if (text.starts_with("AREA:") || text.starts_with("\x01" "AREA:")) at = pastLine(text, 0);
  while (at < text.size() && text[at] == '\x01') at = pastLine(text, at);
  return at;
}

// What ends every part but the last: the original's origin line on a line of its own.
std::string tailOf(std::string_view text) {
  const size_t origin = text.rfind(" * Origin:");
  if (origin == std::string_view::npos) return "";
  std::string_view line = text.substr(origin, msgbase::lineEnd(text, origin) - origin);
  if (line.size() > kTailOriginMax) {
    const size_t open = line.rfind('(');
    std::string_view sender = open == std::string_view::npos ? std::string_view() : line.substr(open);
    return "\r * Origin: " + std::string(sender.substr(0, kTailOriginMax - 12)) + "\r";
  }
  return "\r" + std::string(line) + "\r";
}

// A number of the original for the SPLIT lines, the same for the same text.
uint32_t originalNumber(std::string_view text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash % kSplitNumbers;
}

std::string splitLine(const SplitMark& mark, uint32_t number, size_t part, size_t total) {
  const auto shown = [](size_t n) { return int(std::min<size_t>(n, 99)); };
  return platform::format("\x01SPLIT: %-18.18s @%-12.12s%-5u %02d/%02d +++++++++++\r", mark.date.c_str(),
                          mark.station.c_str(), unsigned(number), shown(part), shown(total));
}

int numberOf(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::vector<std::string> splitIntoParts(std::string_view text, const SplitMark& mark, size_t limit) {
  if (text.size() <= limit) return {std::string(text)};
  const size_t splitLength = kSplitLineLength + 2;  // with its 0x01 and CR
  size_t head = headLength(text);
  if (head > limit / 4) head = 0;
  const std::string tail = tailOf(text);

  std::vector<size_t> ends;  // where each part's share of the text ends
  for (size_t start = head; start < text.size();) {
    if (head + splitLength + (text.size() - start) <= limit) {
      ends.push_back(text.size());
      break;
    }
    const size_t used = head + splitLength + tail.size();
    const size_t room = limit > used + 2 ? limit - used : 2;
    size_t cut = start + room;
    const size_t lastEnd = text.find_last_of("\r\n", start + room - 2);
    if (lastEnd != std::string_view::npos && lastEnd >= start + room / 2) {
      cut = lastEnd + 1;
      if (text[lastEnd] == '\r' && text[cut] == '\n') ++cut;
    }
    ends.push_back(cut);
    start = cut;
  }

  const uint32_t number = originalNumber(text);
  const std::string_view headText = text.substr(0, head);
  std::vector<std::string> parts;
  size_t start = head;
  for (size_t i = 0; i < ends.size(); ++i) {
    std::string part(headText);
    part += splitLine(mark, number, i + 1, ends.size());
    part.append(text.substr(start, ends[i] - start));
    if (i + 1 < ends.size()) part += tail;
    parts.push_back(std::move(part));
    start = ends[i];
  }
  return parts;
}

std::string msgidKey(std::string_view msgid, std::string_view splitLine) {
  std::string key(msgid);
  const std::string_view line = splitLine;
  if (line.size() >= 50 && line[47] == '/' && numberOf(line.substr(45, 2)) > 1 && numberOf(line.substr(48, 2)) >= 0)
    key.append("\x01").append(line.substr(45, 5));
  return key;
}

std::optional<std::string> msgidKeyOf(std::string_view text) {
  // The MSGID and the SPLIT line count among the control lines of the head
  // (after an AREA line), the first of each, as the area's MSGID reader reads
  // them from stored texts.
  std::string_view msgid, split;
  bool found = false;
  const size_t head = headLength(text);
  for (size_t at = text.starts_with("AREA:") ? pastLine(text, 0) : 0; at < head; at = pastLine(text, at)) {
    const std::string_view line = text.substr(at, msgbase::lineEnd(text, at) - at);
    if (!found)
      if (const std::optional<std::string_view> value = msgbase::controlLineValue(line, "MSGID:")) msgid = *value, found = true;
    if (split.empty() && msgbase::controlLineValue(line, "SPLIT:")) split = line.substr(1);
  }
  if (msgid.empty()) return std::nullopt;
  return msgidKey(msgid, split);
}

std::string partSubject(std::string_view subject, size_t part, size_t total, size_t limit) {
  std::string marked = platform::format("[%zu/%zu] ", part, total);
  marked.append(subject.substr(0, limit > marked.size() ? limit - marked.size() : 0));
  marked.resize(std::min(marked.size(), limit));
  return marked;
}

std::string splitDateOf(std::string_view dateText) {
  std::vector<std::string_view> words;
  for (size_t at = 0; at < dateText.size();) {
    const size_t start = dateText.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    const size_t end = std::min(dateText.find(' ', start), dateText.size());
    words.push_back(dateText.substr(start, end - start));
    at = end;
  }
  // The form with the day of the week first.
  if (!words.empty() && !words[0].empty() && words[0][0] >= 'A') words.erase(words.begin());
  if (words.size() < 4) return "";
  const int day = numberOf(words[0]);
  const int year = numberOf(words[2]);
  int month = -1;
  for (int m = 0; m < 12; ++m)
    if (platform::equalIgnoringAsciiCase(words[1], msgbase::kMonthAbbreviations[m])) month = m;
  const std::string_view time = words[3];
  int hour = -1, minute = -1, second = 0;
  if (time.size() == 5 || (time.size() == 8 && time[5] == ':')) {
    if (time[2] != ':') return "";
    hour = numberOf(time.substr(0, 2));
    minute = numberOf(time.substr(3, 2));
    if (time.size() == 8) second = numberOf(time.substr(6, 2));
  }
  if (day < 1 || day > 31 || month < 0 || words[2].size() != 2 || year < 0 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59)
    return "";
  return platform::format("%02d %s %02d %02d:%02d:%02d", day, msgbase::kMonthAbbreviations[month], year, hour,
                          minute, second);
}

}  // namespace exchange
