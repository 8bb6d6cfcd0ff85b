#include "msgbase/log.h"

#include <string>

#include "msgbase/base.h"
#include "msgbase/message_date.h"
#include "msgbase/result.h"
#include "platform/format.h"
#include "platform/program_exit.h"

namespace msgbase {
namespace {

// Wraps months outside 0 to 11 into the table: -1 gives Dec, 12 gives Jan.
const char* monthName(const std::tm& t) { return kMonthAbbreviations[(t.tm_mon % 12 + 12) % 12]; }

bool frodoStyle(const Base& base) { return base.node.logStyle != 0; }

void write(LogState& log, const std::string& line) { log.file.write(line.data(), line.size()); }

}  // namespace

void openLog(Base& base) {
  base.log.file.close();
  std::string name = base.node.logFile.str();
  if (name.empty()) return;
  // Must be asked before opening, because append mode creates a missing file.
  bool existed = platform::fileExists(name);
  base.log.file = platform::File::open(name, platform::FileMode::append);
  if (!base.log.file) return;
  // The header bypasses the level check, so it appears even when logLevel is negative.
  if (frodoStyle(base)) {
    std::tm t = base.now();
    write(base.log, platform::format("---------- %02d %s %d %s %d.%02d\n", t.tm_mday, monthName(t),
                                     t.tm_year + 1900, "Quorvex", kLibraryVersionMajor, kLibraryVersionMinor));
  }
  if (!existed) logLine(base, ' ', "Log file created", 3);
}

void logLine(Base& base, char mark, std::string_view text, int level) {
  if (!base.log.file || base.node.logLevel < level) return;
  std::tm t = base.now();
  // Texts from mail and from other programs may hold line ends and escapes:
  // each entry stays one line that shows nothing but itself.
  const std::string body = platform::singleLine(std::string(text));
  if (frodoStyle(base)) {
    write(base.log, platform::format("%c %02d:%02d:%02d %s\n", mark, t.tm_hour, t.tm_min, t.tm_sec, body.c_str()));
  } else {
    write(base.log, platform::format("%02d %s %d %02d:%02d:%02d %s %s\n", t.tm_mday, monthName(t), t.tm_year + 1900,
                                     t.tm_hour, t.tm_min, t.tm_sec, "Qvrx", body.c_str()));
  }
}

void closeLog(Base& base) {
  if (!base.log.file) return;
  logLine(base, ' ', "End.", 3);
  write(base.log, "\n");
  base.log.file.close();
}

void fatalError(Base& base, std::string_view text, std::string_view shownBefore) {
  // The banner needs level 3 but the text only level 0, so a quiet log still records the error.
  logLine(base, '!', "***ERROR***ERROR***ERROR***", 3);
  logLine(base, '!', text, 0);
  closeLog(base);
  std::string shown(shownBefore);
  shown += text;
  shown += "\a\n";
  throw platform::ProgramExit(1, shown);
}

void outOfMemory(Base& base) { fatalError(base, "Not enought memory"); }

void exitOnRefusal(Base& base, const Refusal& refusal) {
  // Passed as shownBefore, the text reaches the user while the log gets an empty line.
  if (refusal.status == Status::noSuchArea) fatalError(base, "", refusal.text);
  fatalError(base, refusal.text);
}

}  // namespace msgbase
