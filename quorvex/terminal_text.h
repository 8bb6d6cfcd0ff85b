// quorvex keeps every text in code page 437. Where the terminal speaks UTF-8,
// the words typed on the command line are turned into CP437 bytes, and what the
// program prints to a terminal is turned back into UTF-8. Output redirected to
// a file stays CP437, as the base and its logs are.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "platform/charsets.h"

namespace quorvex {

// The CP437 form of a command-line word under a locale whose charset is
// `locale`; nothing when it holds a character that the code page lacks. A word
// that is not valid UTF-8 is taken as CP437 already.
std::optional<std::string> commandWord(std::string_view argument, platform::Charset locale);

// What a terminal is sent for CP437 text: every byte as the glyph the PC shows
// for it, in UTF-8, or, for a terminal that does not speak UTF-8, the ASCII
// glyphs as they are and "?" for the others. Only the line end and the bell,
// which the program's own texts use, reach the terminal as controls: an escape
// or any other control byte stored in the base is shown, never obeyed. The
// control bytes of a text marked by markedField are all shown, line ends and
// bells too.
std::string terminalText(std::string_view cp437, bool utf8);

// A field of the base (msgbase::Base::fieldOnOut) marked for terminalText:
// each control byte becomes an escape followed by the byte plus 0x80, which
// terminalText shows as the control byte's glyph. The program's own texts
// hold no escape, and the escapes of a field are marked too, so nothing else
// reads as a mark.
std::string markedField(std::string_view cp437);

// A stream that writes CP437 text to `terminal` through terminalText (a mark
// cut in two by the stream's writes included). Closing it does not close
// `terminal`.
std::FILE* openTerminalWriter(std::FILE* terminal, bool utf8);

}  // namespace quorvex
