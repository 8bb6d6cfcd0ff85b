// The plain console dialogue of the installer: the console, the language of
// the run, and the few ways it talks to the user.
#pragma once

#include <string>

#include "install/point_setup.h"

namespace platform {
class Console;
}

namespace install {

// Ctrl-C: at any prompt of the installer it stops the run, which then says
// what it had written by then.
inline constexpr int kStopKey = 3;
struct StoppedByUser {};

struct Dialogue {
  platform::Console& console;
  Language language = Language::english;

  bool italian() const { return language == Language::italian; }
  // The text of the run's language.
  const char* pick(const char* english, const char* italianText) const { return italian() ? italianText : english; }

  // Writes the text as it stands (DOS console: "\r" and "\n" act apart).
  void show(const std::string& text);
  // Writes the text and a line end, and shows it at once: the steps that
  // follow a line may take a while before the next wait for a key.
  void line(const std::string& text);
  // One key, upper-cased, with echo when asked; an extended key reads as 0
  // (its scan code is taken too). Ctrl-C throws StoppedByUser, unechoed.
  int key(bool echo);
  void waitKey() { key(false); }
};

}  // namespace install
