// Running an outside program from a screen of the reader: the terminal is
// given back for the run, and a run that failed is not lost in a flash.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/child_program.h"
#include "reader/toolkit/screen_toolkit.h"

namespace reader {

// Runs `line` through the command interpreter with the terminal given back,
// after the notice "Swapping..." on standard output. When the command cannot
// run or fails, the screen shows the command, what it wrote to its error
// output and how it ended, and waits for a key or a click; the caller draws its
// screen again afterwards either way. True when the command succeeded.
bool runOutsideCommand(ScreenContext& ctx, std::string_view line);

// True when a configured command holds nothing but blanks: such a command is
// never run, since the file's name alone would then be run as a command.
bool blankCommand(std::string_view command);

// A configured command line for a file the reader wrote: the command, a blank
// and the host name of the file as one word for the interpreter.
std::string commandLineForFile(std::string_view command, std::string_view dosName);

// The interactive command interpreter, the same way; its result as it ran.
platform::ChildResult runOutsideShell(ScreenContext& ctx);

// What a failed command wrote to its error output, as CP437 lines for the
// screen: UTF-8 characters become their CP437 glyph where the code page has
// one ("?" otherwise), line ends split, and only the last `maxLines` stay.
std::vector<std::string> failureLines(std::string_view errorOutput, size_t maxLines);

}  // namespace reader
