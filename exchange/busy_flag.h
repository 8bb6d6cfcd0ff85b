// The busy flag "STEM.bsy" that a mailer and a tosser each hold while they
// work on a destination's files: made when free, removed when it goes away.
//
// A flag appears whole: its one line, the holder's process number, is written
// under a hidden name of this process beside it (".STEM.bsy.PID") and linked
// into place, so no stop leaves an empty flag that nobody could tell from a
// live one. A flag is taken over when its holder is gone: it names a process
// of this machine that no longer runs (or this process, which does not hold
// it), or it was last touched longer ago than kStaleBusyFlagSeconds, the age
// at which the mailer drops a flag left by a crash (it touches the flags of
// its live sessions). A takeover is said in takeOverNote().
#pragma once

#include <string>

namespace exchange {

struct OutboundPlace;

constexpr long kStaleBusyFlagSeconds = 12 * 60 * 60;

class BusyFlag {
 public:
  // Tries for up to `patienceSeconds` while another program holds the flag.
  BusyFlag(const OutboundPlace& place, int patienceSeconds);
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;
  bool held() const { return held_; }
  // "took over out/014c0064.bsy: ..." when a flag left behind was taken over,
  // else empty.
  const std::string& takeOverNote() const { return takeOverNote_; }

 private:
  bool create();
  std::string path_;
  bool held_ = false;
  std::string takeOverNote_;
};

}  // namespace exchange
