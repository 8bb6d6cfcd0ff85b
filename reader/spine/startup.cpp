/*
 * Takes a session from the command line to an entered area, and closes it down at the end. The
 * pass goes in a fixed order: base, configuration, arguments, screen, area, user, then entering
 * the area, which needs both of the last two. A setup runs the same pass again, with setupDone
 * keeping it from reloading the configuration or starting another setup.
 */
#include "reader/spine/startup.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "msgbase/area_table.h"
#include "msgbase/log.h"
#include "platform/format.h"
#include "reader/session/busy_base.h"
#include "reader/spine/command_line.h"
#include "reader/config/first_run.h"
#include "reader/spine/spine_texts.h"

namespace reader {
namespace {

// Limits a number to the int16_t range instead of letting it wrap: 40000 becomes 32767.
int16_t toInt16(long value) {
  return int16_t(std::clamp<long>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

int printUsage(Session& session) {
  for (const char* line : kUsageLines) std::fputs(line, session.base.out);
  std::fflush(session.base.out);
  beep(session.screen);
  session.configFile.close();
  return 1;
}

// An area that is not in the table or whose slot is not defined ends the run.
void requireDefinedArea(Session& session, long area) {
  msgbase::Base& base = session.base;
  // The range is tested on the long value before the table is read and before the caller narrows
  // it. Narrowed first, 40000 would turn into -25536.
  if (area >= 0 && area < base.node.areaCount && !msgbase::areaRecord(base, int(area)).tag.empty()) return;
  msgbase::fatalError(base, pick(session.screen, texts::kAreaDoesNotExist));
}

}  // namespace

StartOutcome startUp(Session& session, const Screens& screens, std::span<const std::string> arguments,
                     bool baseOpen) {
  ReaderState& state = session.state;
  ScreenContext& ctx = session.screen;

  if (!baseOpen) {
    if (session.base.areas.file) msgbase::closeAreaTable(session.base);
    msgbase::openBase(session.base, msgbase::kWholeBase);
  }
  state.exportName.clear();
  // After a setup, the configuration is the one its reload left.
  if (!state.setupDone) {
    session.configFile.close();
    loadReaderConfigAtStart(ctx.console, session.config, session.configFile);
  }

  session.arguments.assign(arguments.begin(), arguments.end());
  const CommandLine line = parseCommandLine(arguments);
  if (line.usage) {
    printUsage(session);
    return StartOutcome::usage;
  }
  // The second pass sees the same /C again; without the setupDone test it would run the setup
  // without end.
  if (line.setup && !state.setupDone) return setupAndStartAgain(session, screens);

  ctx.console.setDirectVideo(session.config.directVideo != 0);
  setUpScreen(ctx);

  // The order of choice is the command line, the area already current, the configured one, and
  // last the selection, with -1 for none.
  long area = line.area ? *line.area : state.currentArea;
  if (area == -1 && session.config.initialArea != -1) area = session.config.initialArea;
  if (area == -1) {
    screens.selectArea(session, true, true, 0);
    if (state.quitRequested || state.currentArea == -1) return StartOutcome::leave;
    area = state.currentArea;
  }
  requireDefinedArea(session, area);
  state.currentArea = int16_t(area);

  // A user on the command line wins over the configured one; with neither, the user of an earlier
  // pass stays. This must be settled before enterArea, which opens on that user's last-read
  // message.
  if (line.user) {
    state.currentUser = toInt16(*line.user);
    state.userKnown = true;
  } else if (session.config.initialUser != -1) {
    state.currentUser = session.config.initialUser;
    state.userKnown = true;
  }
  enterArea(session, state.currentArea);

  if (session.config.tearlineStyle == 0)
    session.base.node.tearline.assign(platform::format("& Vellumor %d.%02d", kReaderVersionMajor, kReaderVersionMinor));
  return StartOutcome::read;
}

StartOutcome setupAndStartAgain(Session& session, const Screens& screens) {
  screens.setup(session);
  session.state.setupDone = true;
  // A copy, because startUp assigns its arguments to session.arguments and must not read them from
  // the vector it is overwriting.
  const std::vector<std::string> arguments = session.arguments;
  const StartOutcome outcome = startUp(session, screens, arguments, false);
  if (outcome == StartOutcome::leave) session.state.quitRequested = true;
  return outcome;
}

int orderlyExit(Session& session) {
  ScreenContext& ctx = session.screen;
  if (session.base.areas.file) {
    // A changed window goes back under the tables' lock. A busy base is told
    // on the screen first; the close then tries once more and, still refused,
    // ends the program with the lock's text.
    std::optional<msgbase::BaseLock> lock;
    if (session.base.areas.areaDirty) lock = holdForChange(session, msgbase::lockTables(session.base));
    msgbase::closeAreaTable(session.base);
  }
  session.configFile.close();
  clearScreen(ctx);
  cursorNormal(ctx);
  // Flushed before the farewell is written, so that the clearing of the screen does not come after
  // it.
  ctx.console.flush();
  const std::string farewell(pick(ctx, texts::kFarewell));
  std::fputs(farewell.c_str(), session.base.out);
  std::fflush(session.base.out);
  return 0;
}

}  // namespace reader
