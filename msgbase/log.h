// The log, in the line styles of the common FidoNet mailers, and the fatal
// error path.
//
// FroDo/D'B style (logStyle != 0): "%c %02d:%02d:%02d %s\n" (mark, time, text),
// with the header "---------- %02d %s %d Quorvex 1.03" when the log is opened.
// Bink/Opus style (logStyle == 0): "%02d %s %d %02d:%02d:%02d Qvrx %s\n" (day,
// month, year, time, text); the mark is not written.
// A line of level n is written when n <= logLevel (a signed comparison). Only
// programs that call openLog have a log; in the others every log call does
// nothing, while fatal errors still end the program.
#pragma once

#include <new>
#include <string_view>
#include <utility>

#include "platform/dos_file.h"

namespace msgbase {

struct Base;

constexpr int kLibraryVersionMajor = 1;
constexpr int kLibraryVersionMinor = 3;

struct LogState {
  platform::File file;  // closed: no log
};

void openLog(Base& base);
void logLine(Base& base, char mark, std::string_view text, int level);
void closeLog(Base& base);

// Reports a fatal condition and ends the program with exit code 1: logs
// "***ERROR***ERROR***ERROR***" and the text, closes the log, and raises a
// platform::ProgramExit whose error text is shownBefore + text + BEL + line end.
// A message with numbers passes them formatted in shownBefore and an empty text,
// which is what gets logged. Nothing is written back to the base.
[[noreturn]] void fatalError(Base& base, std::string_view text, std::string_view shownBefore = {});

// The one way a failed allocation ends the program: the fatal error
// "Not enought memory".
[[noreturn]] void outOfMemory(Base& base);

// Runs `work`; an allocation that fails inside it ends the program through outOfMemory.
template <class Work>
decltype(auto) whileMemoryLasts(Base& base, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const std::bad_alloc&) {
    outOfMemory(base);
  }
}

}  // namespace msgbase
