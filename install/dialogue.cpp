/*
 * Passes text to the console and reduces each key press to one code, reading an extended key's
 * second code so that it is not taken for the next key.
 */
#include "install/dialogue.h"

#include "platform/ascii_case.h"
#include "platform/console.h"

namespace install {

void Dialogue::show(const std::string& text) { console.write(text); }

void Dialogue::line(const std::string& text) { console.writeText(text + "\n"); }

int Dialogue::key(bool echo) {
  int code = echo ? console.readKeyEcho() : console.readKey();
  if (code == 0) {
    console.readKey();
    return 0;
  }
  return platform::upperAscii(code);
}

}  // namespace install
