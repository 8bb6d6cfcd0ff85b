// Arbitrary bytes taken as an area's index and text files: the links read from
// them make a tree in which every message comes once, each after the message
// it answers (by the index link, else by the MSGID its REPLY line names),
// whatever circles or damage the links hold.
//
// Input layout: the index file's length (a word), the index file, then the
// text file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "msgbase/message_index.h"
#include "msgbase/threads.h"
#include "platform/dos_path.h"

namespace {

// The message a message answers, or -1: the index link when it names another
// message of the area, else the first message whose MSGID its REPLY names.
int answered(const std::vector<msgbase::ThreadLinks>& links, int m) {
  const int count = int(links.size());
  const msgbase::ThreadLinks& l = links[size_t(m)];
  if (l.replyTo > 0 && l.replyTo < count && l.replyTo != m) return l.replyTo;
  if (!l.replyMsgid) return -1;
  for (int other = 0; other < count; ++other)
    if (links[size_t(other)].msgid == l.replyMsgid) return other == m ? -1 : other;
  return -1;
}

void requireTree(const std::vector<msgbase::ThreadLinks>& links) {
  const std::vector<msgbase::ThreadRow> order = msgbase::threadOrder(links);
  fuzz::require(order.size() == links.size(), "not every message once");
  std::vector<uint8_t> seen(links.size(), 0);
  std::vector<int> atDepth;  // the last message placed at each depth
  for (const msgbase::ThreadRow& row : order) {
    fuzz::require(row.message >= 0 && size_t(row.message) < links.size(), "a row past the messages");
    fuzz::require(!seen[size_t(row.message)], "a message placed twice");
    seen[size_t(row.message)] = 1;
    fuzz::require(row.depth >= 0 && size_t(row.depth) <= atDepth.size(), "a row deeper than the one before allows");
    atDepth.resize(size_t(row.depth));
    if (row.depth > 0) fuzz::require(answered(links, row.message) == atDepth.back(), "a row under a message it does not answer");
    atDepth.push_back(row.message);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msgbase::Base& base = fuzz::sharedBase("threads_fuzz", {{1, "echo", "FUZZ.ECHO"}});
  fuzz::InputReader input(data, size);
  const size_t indexLength = input.word();
  const std::string rest(input.rest());
  fuzz::writeFile(platform::hostPath(msgbase::indexFileName(base, 1)), std::string_view(rest).substr(0, indexLength));
  fuzz::writeFile(platform::hostPath(msgbase::textFileName(base, 1)),
                  std::string_view(rest).substr(std::min(indexLength, rest.size())));
  auto links = msgbase::readThreadLinks(base, 1);
  if (links) requireTree(*links);

  // The links themselves as bytes, for circles and MSGID clashes that files
  // rarely give: 5 bytes a message (the index link, a MSGID and a REPLY of
  // eight possible values each).
  std::vector<msgbase::ThreadLinks> made;
  for (size_t at = 0; at + 5 <= rest.size() && made.size() < 4000; at += 5) {
    msgbase::ThreadLinks l;
    l.replyTo = int16_t(uint8_t(rest[at]) | uint8_t(rest[at + 1]) << 8);
    l.msgid = uint8_t(rest[at + 2]) % 9;
    l.replyMsgid = uint8_t(rest[at + 3]) % 9;
    made.push_back(l);
  }
  requireTree(made);
  return 0;
}
