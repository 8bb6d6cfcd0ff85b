/*
 * Passes the installer's text and key reads to the console; Ctrl-C at a key prompt unwinds as an
 * exception, so callers need not test for it.
 */
#include "install/dialogue.h"

#include "platform/ascii_case.h"
#include "platform/console.h"

namespace install {

void Dialogue::show(const std::string& text) { console.write(text); }

void Dialogue::line(const std::string& text) {
  console.writeText(text + "\n");
  console.flush();
}

int Dialogue::key(bool echo) {
  int code = console.readKey();
  if (code == kStopKey) throw StoppedByUser{};
  if (code == 0) {
    console.readKey();
    return 0;
  }
  if (echo) console.putChar(uint8_t(code));
  return platform::upperAscii(code);
}

}  // namespace install
