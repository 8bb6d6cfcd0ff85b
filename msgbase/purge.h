// The purge: old mail out of every area, its files compacted.
//
// For every area of the base (in number order) the rules of purge_rules.h
// choose the messages to remove. An area that loses a message, or whose text
// file holds records that no index record points at any more, gets new files:
// the text file with the kept records in message order (a record shared by
// two index records stays shared), the index with the new text positions and
// the reply links renumbered. The users' last-read pointers and the
// personal-mail journal follow the new numbers; journal records of removed
// messages are left out. The files are replaced as purge_commit.h describes,
// so a stop at any point leaves a base that opens with every message whole.
//
// An area is left as it is when a message it would keep cannot be read
// through (a text position outside the file, an unknown storage method): its
// end in the text file is unknown. A purge in which a file of the base
// changed while it ran is given up before its commit, with nothing changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace msgbase {

struct Base;

struct PurgeSettings {
  bool dryRun = false;  // choose and count, write nothing
};

struct AreaPurge {
  int area = 0;
  std::string tag;
  int messages = 0;  // before the purge
  int deleted = 0, received = 0, old = 0, overCount = 0;  // removed, by reason
  int64_t bytesBefore = 0, bytesAfter = 0;  // of the text file
  bool damaged = false;  // left as it is

  int removed() const { return deleted + received + old + overCount; }
};

struct PurgeSummary {
  std::vector<AreaPurge> areas;  // the areas that change, and those left as they are
  int messagesBefore = 0;        // in every area of the base
  std::optional<std::string> failure;  // nothing was changed

  int removed() const;
  int64_t bytesFreed() const;
  int damagedAreas() const;
};

PurgeSummary purgeBase(Base& base, const PurgeSettings& settings);

// "areas %d, messages %d, removed %d, kept %d, bytes freed %lld, left as they are %d".
std::string purgeSummaryText(const PurgeSummary& summary);

// One line for an area: "area 3 LINUX.ITA: messages 250, removed 52 (deleted
// 2, received 0, old 10, over the limit 40), bytes freed 48213", or that it
// was left as it is.
std::string areaPurgeText(const AreaPurge& area);

}  // namespace msgbase
