/*
 * Opens a pseudo-terminal pair and, to know when a step's output is complete, writes a marker
 * through the slave side and reads the master until it shows up.
 */
#include "platform/testing/pseudo_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace platform::testing {

PseudoTerminal::PseudoTerminal() {
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  // With both descriptors at -1, ok() is false and the destructor closes nothing.
  if (openpty(&master_, &slave_, name_, nullptr, &size) != 0) master_ = slave_ = -1;
}

PseudoTerminal::~PseudoTerminal() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

std::string PseudoTerminal::sent() {
  static constexpr std::string_view kMarker = "<end-of-step>";
  (void)!::write(slave_, kMarker.data(), kMarker.size());
  std::string bytes;
  // The search covers all bytes gathered so far, because a read may end in the middle of the
  // marker.
  while (bytes.find(kMarker) == std::string::npos) {
    struct pollfd ready = {master_, POLLIN, 0};
    if (::poll(&ready, 1, 5000) <= 0) break;
    char buffer[4096];
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  size_t end = bytes.find(kMarker);
  EXPECT_NE(end, std::string::npos) << "the marker never came back";
  return bytes.substr(0, end);
}

void PseudoTerminal::type(std::string_view bytes) { (void)!::write(master_, bytes.data(), bytes.size()); }

}  // namespace platform::testing
