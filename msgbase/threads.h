// The discussions of an area as trees: each message under the one it answers,
// by the reply links of the index, or where a message has none that leads to
// a message of the area, by its REPLY control line naming another message's
// MSGID. Trees come in the order of their first messages, and the answers to
// a message in number order under it.
//
// Links are followed as stored, so damaged ones must not hang or crash the
// tree: a link to itself, or links that go round in a circle, leave the
// message where the circle is broken as a tree of its own, after the others.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "msgbase/result.h"

namespace msgbase {

struct Base;

// What the tree is made of for one message.
struct ThreadLinks {
  int16_t replyTo = 0;     // of the index record; 0 for none
  uint64_t msgid = 0;      // a digest of the MSGID line's value; 0 for none
  uint64_t replyMsgid = 0; // a digest of the REPLY line's value; 0 for none
  bool unreadable = false; // its record could not be decoded: only its index link is known
};

struct ThreadRow {
  int16_t message = 0;
  int depth = 0;  // 0 for the first message of a discussion
};

// Every message once, tree by tree, each after the message it answers; links
// past the 32,767 messages an area can number are left out.
std::vector<ThreadRow> threadOrder(std::span<const ThreadLinks> links);

// A digest of a control line's value, never 0 for a non-empty value.
uint64_t controlValueDigest(std::string_view value);

// The links of every message of `area`: the index records and the MSGID and
// REPLY lines as forEachMessageIds reads them (area_msgids.h), with its
// refusals; a record that cannot be decoded has only its index link, and one
// the index no longer holds has none.
Result<std::vector<ThreadLinks>> readThreadLinks(Base& base, int area);

}  // namespace msgbase
