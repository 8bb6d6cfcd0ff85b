// The character sets a text arrives in or leaves in, and its conversion to and
// from code page 437, the one character set of the base. Every change of
// character set in the system goes through here: packets marked with a
// charset, the words of a command line, the text files the user's own
// programs read and write.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class Charset {
  cp437,   // the base's own: nothing to convert
  utf8,
  latin1,  // ISO 8859-1
  cp850,
  cp866,
};

// What a character that code page 437 lacks becomes: a plain question mark,
// which every reader shows and nobody mistakes for a letter.
inline constexpr char kStandIn = '?';

// The byte a message text ends a line softly with; the base's packing stores
// it and gives back nothing for it. In code page 437 it is also the letter
// "i" with a grave accent, which a body therefore keeps as kBodyIGrave.
inline constexpr char kSoftLineBreak = char(0x8D);
inline constexpr std::string_view kBodyIGrave = "i'";

// Where a converted text goes, which decides what a few characters become.
enum class TextUse {
  // A word of a command line or a line of a program's output: every glyph of
  // the code page, those drawn by a control byte included.
  word,
  // A header field of a message: the glyphs drawn only by a control byte
  // (a smiley at 0x01, a note at 0x0D) become stand-ins, since in a message
  // those bytes start kludge lines and end lines.
  field,
  // A message body: as a field, and "i" with a grave accent becomes
  // kBodyIGrave, since its byte is the soft line break.
  body,
};

struct Cp437Text {
  std::string text;
  size_t standIns = 0;  // characters that became kStandIn
};

// `text` in `charset` as code page 437. Broken UTF-8 becomes stand-ins. In
// CP850 the byte 0x8D stays the soft line break; in CP437 nothing changes.
Cp437Text toCp437(std::string_view text, Charset charset, TextUse use);

// A CP437 text for a text file that the user's programs read, under a locale
// whose charset is `locale` (UTF-8, else the PC code page itself): the control
// bytes (line ends, tabs, the 0x01 of kludge lines) stay as they are, every
// other byte becomes the UTF-8 of its glyph. Nothing is lost: userTextToCp437
// gives the same bytes back (in a body, "i'" for 0x8D).
std::string toUserText(std::string_view cp437, Charset locale);

// True when `bytes` is UTF-8 throughout (ASCII included).
bool validUtf8(std::string_view bytes);

// A text file written by the user or the user's programs, read under a locale
// whose charset is `locale`: valid UTF-8 under a UTF-8 locale is converted;
// anything else is taken as code page 437 (a file from a DOS point, say), and
// a body keeps a 0x8D of such a file as kBodyIGrave.
Cp437Text userTextToCp437(std::string_view bytes, Charset locale, TextUse use);

}  // namespace platform
