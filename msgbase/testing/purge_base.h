// A base for purge tests: threads, last-read pointers and journal records, and
// a view of a whole base to compare one state with another.
#pragma once

#include <string>
#include <vector>

#include "msgbase/base.h"
#include "msgbase/testing/test_base.h"

namespace msgbase::testing {

// The messages of area 1 ("IT.CHAT", at most 5 messages, 30 days, linked to
// friend 0), on the clock of sampleTime() (7 March 1994):
//   0 old            removed (old)
//   1 deleted        removed (deleted)
//   2 thread root    removed (over the limit), answered by 4
//   3 old, locked    kept as 0
//   4 answers 2      kept as 1, answered by 6
//   5 answers 3      kept as 2; old, but written here and not yet sent
//   6 answers 4      kept as 3
//   7 latest         kept as 4
// Area 2 holds two recent messages and nothing to remove; area 3 (#NOTES) one
// message and the record of a replaced one that nothing points at.
// LastRead.Vyn: user 0 at 1/6, user 1 at 1/8 (past the end), user 2 at 1/1,
// user 0 at 2/1. DestPtr.Vyn: 1/4, 1/2, 2/0, 1/7, 3/0.
std::vector<TestMessage> purgeAreaOneMessages();
void writePurgeBase();

// Every message of areas 1 to 3 as a line of text (links, status, header texts
// and text), and the pointer files as they are on disk; read through a fresh
// openBase, so a stopped purge is finished first.
struct BaseView {
  std::vector<std::string> messages;
  std::string lastRead;
  std::string journal;
  bool operator==(const BaseView&) const = default;
};
BaseView viewOfBase();

// The messages of an area as any program reads its two files, given their
// bytes, without finishing a stopped purge: for each index record its links,
// its status and the bytes of its text record, or that the record is not
// whole. Nothing for a missing (empty) index.
std::vector<std::string> messagesInFiles(const std::string& index, const std::string& text);
// The same for area `area` of the base in "msg".
std::vector<std::string> messagesOnDisk(int area);

}  // namespace msgbase::testing
