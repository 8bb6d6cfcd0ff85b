// Files that arrive in the inbound and are no mail (the answers to requests,
// attaches, nodelist differences) go to the attach directory
// (msgbase/attached_files.h),
// and a short local message in the netmail area says what came and where it
// is kept.
//
// The name a file arrived under is the peer's: in the attach directory it is
// made plain (control bytes become "_", a leading "." or "-" gets a "_" in
// front, it is cut at the front to kMaxArrivedName bytes), and a name taken
// there already gets a number before its last extension ("list.1.txt"); a
// file there is never written over. The inbound's name is only ever one
// entry of its directory, so nothing can name a place outside the attach
// directory.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace msgbase {
struct Base;
}

namespace exchange {

constexpr size_t kMaxArrivedName = 200;

struct ArrivedFile {
  std::string name;    // as it arrived (the peer's bytes)
  std::string keptAs;  // host path in the attach directory
};

// The plain form of an arrived name, and its n-th numbered form (n from 1).
std::string plainArrivedName(const std::string& name);
std::string numberedName(const std::string& name, int n);

// Moves the file at `from` into `directory` (host path ending in "/") under
// the plain form of `name`, numbered when taken; the path it is kept under,
// or empty with the reason in `why` (the file then stays where it was).
// `placed` is told the new path once the file is there and before it leaves
// `from`; when it returns false, the move is undone. A run stopped in between
// finds the file under both names the next time, and only removes it from
// `from`.
std::string moveIntoDirectory(const std::string& from, const std::string& directory, const std::string& name,
                              std::string& why, const std::function<bool(const std::string&)>& placed);

// The list of files moved whose message is not written yet, a file of
// records "NAME", a zero byte, "KEPT AS", a zero byte: each is appended and
// put on the disk before the file leaves the inbound, so that a run stopped
// at any point still tells of every file, once.
bool noteArrival(const std::string& list, const ArrivedFile& file);
std::vector<ArrivedFile> readArrivals(const std::string& list);

// Stores one local message in the netmail area, to the station's first user,
// that lists each file and where it is kept, unless the last message there is
// that very one (written by a run stopped before it removed its list); the
// refusal's text, or empty. Where its record goes is noted in the file
// `place` first, so that a store stopped half-way is written over by the next.
std::string postArrivalNotice(msgbase::Base& base, const std::vector<ArrivedFile>& files, const std::string& place);

}  // namespace exchange
