// The plain console dialogue of the installer: the console, the language of
// the run, and the few ways it talks to the user.
#pragma once

#include <string>

#include "install/point_setup.h"

namespace platform {
class Console;
}

namespace install {

struct Dialogue {
  platform::Console& console;
  Language language = Language::english;

  bool italian() const { return language == Language::italian; }
  // The text of the run's language.
  const char* pick(const char* english, const char* italianText) const { return italian() ? italianText : english; }

  // Writes the text as it stands (DOS console: "\r" and "\n" act apart).
  void show(const std::string& text);
  // Writes the text and a line end.
  void line(const std::string& text);
  // One key, upper-cased, with echo when asked; an extended key reads as 0
  // (its scan code is taken too).
  int key(bool echo);
  void waitKey() { key(false); }
};

}  // namespace install
