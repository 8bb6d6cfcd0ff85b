// The note an export writes beside a finished packet before it puts the
// packet where the mailer takes it: which messages the packet carries, and for
// a bundle its name and flow file. It makes the placing of a packet and the
// Sent marks of its messages one step for a run that is stopped between them:
//
//   1. NAME.pkt.part, the packet, is complete on the disk;
//   2. NAME.pkt.sent, this note, is written whole and put on the disk;
//   3. the packet is placed: a raw packet is renamed into place (over a
//      waiting one, merged beforehand), and NAME.pkt.part is gone with that
//      rename; a bundle is written, then NAME.pkt.part is removed, then the
//      bundle's flow line is written; then the lines of the files attached
//      to its messages are written into their flow file;
//   4. the messages are marked Sent (and deleted when Kill/sent);
//   5. the note is removed.
//
// A run that finds a note finishes what the stopped one began: with
// NAME.pkt.part still there nothing was placed, and packet, bundle and note go
// (the messages are sent again, whole, by this run); without it the packet is
// placed, so a bundle not listed yet gets its flow line, attached files not
// listed yet get theirs, and the marks are set.
//
// A point may be copied or moved between the stopped run and the next one.
// The note says which point directory it was written in, so that the next run
// takes the paths under it (the attached files, the bundle in the flow file)
// as the same paths under its own directory, and counts a line of a flow file
// not yet moved to the new directory as listed: it finishes the copy's export
// and leaves the original's files alone.
//
// Text lines: "packet", or "bundle" and the host paths of the bundle and of
// its flow file on a line each; "point" and the absolute host path of the
// point's directory (missing in notes written before it was kept); when
// messages have files attached, "files" and the host path of their flow file,
// then "file" and a flow line per file; then "AREA MESSAGE KILL" per run of
// consecutive messages, followed by " COUNT" when the run holds more than one;
// "end".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace exchange {

// A run of consecutive messages of an area: `message` and the `count - 1` after it.
struct SentMark {
  int area = 0, message = 0;
  bool kill = false;  // deleted once sent
  int count = 1;
};

struct SentMarks {
  std::string bundle, flow;  // empty for a raw packet
  std::vector<SentMark> messages;
  std::string fileFlow;                // the flow file of the attached files
  std::vector<std::string> fileLines;  // their flow lines, marks included
  std::string point;                   // the point's directory when the note was written; empty when not known
};

inline std::string sentMarksPath(const std::string& packet) { return packet + ".sent"; }

// Writes the note and puts it on the disk; false (and nothing left) when it cannot be.
bool writeSentMarks(const std::string& path, const SentMarks& marks);
// The note, or nothing when it is not whole (its writing was stopped: nothing was placed then).
std::optional<SentMarks> readSentMarks(const std::string& path);

}  // namespace exchange
