// The integrity check of a base and its repair.
//
// The check reads every file of the base and never writes one. It finds:
// table and file sizes that do not agree with the node configuration (the area
// table, the origin table, the last-read pointers) or that end in a partial
// record (indexes, the journal, friends, routes); index records whose text
// record lies outside the text file, is stored in an unknown method or is cut
// short, and texts that cannot be read whole; reply links outside their area;
// whole text records anywhere in the text file that no index record names (a
// post stopped before its index record, an index record lost), as
// base_scan.h walks the file and base_check_reindex.h tells them from the
// older texts of replaced messages; bytes at the end of a text file that are
// no whole record, a text file without its two closing zeros; journal records
// and last-read pointers that name no existing message.
//
// The repair mends what it can without losing a message: a partial record at
// the end of a fixed-record file is cut off and short tables are filled with
// empty records; an index record whose text is missing is dropped; an
// unindexed whole text record is indexed again in the place its text takes
// among the others, and noted in the journal. The later messages of the area
// move down for each dropped message and up for each indexed one, and the
// links, journal records and pointers that name them follow. Damaged bytes at
// the end of a text file are cut and the closing zeros written; links outside
// the area are cleared, journal records naming no message are dropped and
// pointers outside their area are brought inside it. Each file is written
// anew beside the old one and then renamed over it, so a repair stopped
// half-way leaves every file either as it was or repaired; the files of areas
// whose messages change numbers, with the journal and the pointers, go in
// together through a plan as the purge's do (purge_commit.h), which the next
// program to open the whole base, or the next repair, finishes. The check
// reports such a plan left waiting.
#pragma once

#include <string>
#include <vector>

namespace msgbase {

struct Base;

// What a finding is about, for callers that sort findings rather than show
// them (a stopped write leaves only the three kinds at the end of an area's
// text file and index: unindexedText, damagedTextEnd, unclosedTextFile).
enum class FindingKind {
  partialRecord,     // a file of fixed-size records ends in part of one
  tooManyRecords,    // an index holds more records than an area can number
  textRecordBroken,  // an index record's text record is missing, unknown or cut short
  textUnreadable,    // a whole text record whose text cannot be shown whole
  linkOutside,       // a reply link to a message outside the area
  unindexedText,     // a whole text record that no index record names
  damagedTextEnd,    // bytes at the end of a text file that are no whole record
  unclosedTextFile,  // a text file without its two closing zero bytes
  fileMissing,       // a table of the base is missing
  fileShort,         // a table of the base is shorter than its size
  journalNamesNothing,  // a journal record names no existing message
  pointerOutside,    // a last-read pointer outside its area
  planWaiting,       // a purge or repair plan left waiting
  badAreaCount,      // the node configuration's area count is no size of a base
  badAddress,        // an area's address is none of the station's
};

struct CheckFinding {
  FindingKind kind = FindingKind::partialRecord;
  int area = -1;        // -1: a finding about a file of the whole base
  int message = -1;     // -1: about the area's files, not one message
  std::string file;     // the base file concerned, for findings of the whole base
  std::string text;
};

// Checks the base whose node configuration `base` holds (the other files are
// read by the check itself). Nothing is written.
std::vector<CheckFinding> checkBase(Base& base);

// The line printed for a finding: "area 3, message 7: ...", "area 3: ..." or
// "DestPtr.Vyn: ...".
std::string describeFinding(const CheckFinding& finding);

// Mends what checkBase finds, as above; returns a line per change made. It
// holds the whole base while it runs: when another program holds a part of it,
// the program ends with the busy text, nothing written. A file that cannot be
// written ends the program with "I cannot write %s".
std::vector<std::string> repairBase(Base& base);

}  // namespace msgbase
