/*
 * Turns the reply links of an area into a flat list of rows with depths. readThreadLinks does the
 * file work and reduces each message to its index link and two digests; threadOrder needs nothing
 * but those, so it can be run on links made by hand. It settles one parent for each message,
 * groups the children by parent, and then walks the trees depth first. Digests are compared in
 * place of the control lines' values, so both kinds of line must be trimmed and digested alike.
 */
#include "msgbase/threads.h"

#include <string_view>
#include <unordered_map>

#include "msgbase/open_area.h"

namespace msgbase {
namespace {

// The MSGID and REPLY lines come first in a text: this many stored bytes of
// it are read.
constexpr size_t kControlLinesRead = 192;
constexpr size_t kThreadBlockBytes = 1 << 20;

constexpr std::string_view kMsgid = "\x01MSGID: ";
constexpr std::string_view kReply = "\x01REPLY: ";

// Without this, a REPLY value stored with a blank at its end would get another digest than the
// MSGID it names.
std::string_view trimmed(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

// The MSGID and REPLY of the control lines at the start of a text.
void readControlLines(std::string_view text, ThreadLinks& links) {
  size_t at = 0;
  // The first line that does not begin with 0x01 ends the scan, so a MSGID quoted in the body is
  // not taken.
  while (at < text.size() && text[at] == '\x01') {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\x8D') ++end;
    const std::string_view line = text.substr(at, end - at);
    if (line.starts_with(kMsgid)) links.msgid = controlValueDigest(trimmed(line.substr(kMsgid.size())));
    if (line.starts_with(kReply)) links.replyMsgid = controlValueDigest(trimmed(line.substr(kReply.size())));
    at = end + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
}

}  // namespace

uint64_t controlValueDigest(std::string_view value) {
  // 0 is kept to mean no value, so a digest that comes out as 0 is changed to 1.
  if (value.empty()) return 0;
  uint64_t digest = 14695981039346656037ull;  // 64-bit FNV-1a
  for (char c : value) digest = (digest ^ uint8_t(c)) * 1099511628211ull;
  return digest ? digest : 1;
}

std::vector<ThreadRow> threadOrder(std::span<const ThreadLinks> links) {
  const int count = int(links.size());
  std::unordered_map<uint64_t, int> byMsgid;
  byMsgid.reserve(links.size());
  // emplace keeps the entry already there, so when a MSGID occurs twice, answers go to the
  // lower-numbered message.
  for (int m = 0; m < count; ++m)
    if (links[size_t(m)].msgid) byMsgid.emplace(links[size_t(m)].msgid, m);

  std::vector<int> parent(static_cast<size_t>(count), -1);
  for (int m = 0; m < count; ++m) {
    const ThreadLinks& l = links[size_t(m)];
    // A link out of range or to the message itself falls through to the REPLY digest: among 10
    // messages, a replyTo of 40 does so.
    if (l.replyTo > 0 && l.replyTo < count && l.replyTo != m) {
      parent[size_t(m)] = l.replyTo;
    } else if (l.replyMsgid) {
      auto found = byMsgid.find(l.replyMsgid);
      if (found != byMsgid.end() && found->second != m) parent[size_t(m)] = found->second;
    }
  }
  // Answers in number order: a count per parent, then the children in one array.
  std::vector<int> firstChild(size_t(count) + 1, 0);
  for (int p : parent)
    if (p >= 0) ++firstChild[size_t(p) + 1];
  // Running sums turn counts into start positions. Parents {-1, 0, 0, 1} give counts {0, 2, 1, 0,
  // 0} and starts {0, 2, 3, 3, 3}: message 0 has children slots 0 and 1, message 1 has slot 2.
  for (int m = 0; m < count; ++m) firstChild[size_t(m) + 1] += firstChild[size_t(m)];
  std::vector<int> children(static_cast<size_t>(firstChild[size_t(count)]));
  std::vector<int> filled(firstChild.begin(), firstChild.end() - 1);
  for (int m = 0; m < count; ++m)
    if (parent[size_t(m)] >= 0) children[size_t(filled[size_t(parent[size_t(m)])]++)] = m;

  std::vector<ThreadRow> order;
  order.reserve(size_t(count));
  std::vector<bool> placed(size_t(count), false);
  std::vector<ThreadRow> stack;
  auto placeTree = [&](int root) {
    stack.push_back({int16_t(root), 0});
    // A stack on the heap lets a very long chain of answers go deep without using up the call
    // stack.
    while (!stack.empty()) {
      const ThreadRow row = stack.back();
      stack.pop_back();
      if (placed[size_t(row.message)]) continue;
      placed[size_t(row.message)] = true;
      order.push_back(row);
      const int m = row.message;
      // Children are pushed last to first, so the lowest number is popped first and its whole
      // subtree comes before the next answer.
      for (int c = firstChild[size_t(m) + 1]; c-- > firstChild[size_t(m)];)
        if (!placed[size_t(children[size_t(c)])]) stack.push_back({int16_t(children[size_t(c)]), row.depth + 1});
    }
  };
  for (int m = 0; m < count; ++m)
    if (parent[size_t(m)] < 0) placeTree(m);
  // What is left hangs on a circle of links: each unplaced one starts a tree.
  for (int m = 0; m < count; ++m)
    if (!placed[size_t(m)]) placeTree(m);
  return order;
}

Result<std::vector<ThreadLinks>> readThreadLinks(Base& base, int area) {
  Result<OpenArea> opened = OpenArea::open(base, area);
  if (!opened) return opened.refusal();
  OpenArea& handle = *opened;
  const int count = handle.messageCount();
  std::vector<ThreadLinks> links(static_cast<size_t>(count));
  if (count == 0) return links;
  if (Outcome files = handle.openFiles(); !files) return files.refusal();
  handle.readAheadInBlocksOf(kThreadBlockBytes);
  for (int m = 0; m < count; ++m) {
    // A failed read leaves the zero defaults in place and the scan goes on, so the rows still
    // match the message numbers.
    if (Result<IndexRecord> index = handle.indexRecord(m)) links[size_t(m)].replyTo = index->replyTo;
    if (Result<std::string> text = handle.textStart(m, kControlLinesRead)) readControlLines(*text, links[size_t(m)]);
  }
  return links;
}

}  // namespace msgbase
