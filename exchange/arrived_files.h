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
std::string moveIntoDirectory(const std::string& from, const std::string& directory, const std::string& name,
                              std::string& why);

// Stores one local message in the netmail area, to the station's first user,
// that lists each file and where it is kept; the refusal's text, or empty.
std::string postArrivalNotice(msgbase::Base& base, const std::vector<ArrivedFile>& files);

}  // namespace exchange
