// A pseudo-terminal of 80 x 25 for tests of the terminal backend: the backend
// opens the slave side by its name, the test reads what was sent from the
// master side and types there.
#pragma once

#include <string>
#include <string_view>

namespace platform::testing {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return master_ >= 0; }
  const char* device() const { return name_; }
  int master() const { return master_; }

  // What reached the terminal since the last call: everything before a
  // marker written behind it (empty, with a test failure, when it never came).
  std::string sent();
  // Types bytes at the terminal.
  void type(std::string_view bytes);

 private:
  int master_ = -1;
  int slave_ = -1;
  char name_[256] = {};
};

}  // namespace platform::testing
