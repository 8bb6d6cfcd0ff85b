/*
 * Loads a working copy of the configuration and its quotes, lets the main menu change it and
 * offers to save it on leaving. The menus work on the copy through a shared context, so the
 * caller's configuration is untouched until runReaderSetup takes over the result. How the setup
 * ended then decides whether the session trusts the file or the working copy.
 */
#include "reader/setup/setup.h"

#include <optional>
#include <vector>

#include "reader/setup/setup_menus.h"
#include "reader/setup/setup_texts.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

using namespace setup_texts;

constexpr int kLeavingRow = 24;

int lengthOf(const SetupContext& ctx, const Text& text) { return int(in(ctx, text).size()); }

// The working copy and whether the file may be replaced when saving.
struct WorkingCopy {
  ReaderConfigFile contents;
  bool replaceable = true;
};

WorkingCopy loadWorkingCopy(platform::Console& console, const ReaderConfig& inForce, std::string_view dosName) {
  WorkingCopy copy;
  if (std::optional<ReaderConfigFile> loaded = loadReaderConfigFile(dosName)) {
    copy.contents = std::move(*loaded);
  } else {
    copy.contents.config = inForce;
    // A file that doesn't exist may be created by saving; one that exists but failed to load must
    // not be overwritten.
    copy.replaceable = !platform::fileExists(dosName);
    // The notice needs a context before the working copy is complete, so it borrows an empty
    // table.
    std::vector<PersonalQuote> none;
    SetupContext ctx(console, copy.contents.config, none);
    notice(ctx, in(ctx, kCannotRead), lengthOf(ctx, kCannotRead), true);
  }
  // Fills the table up to its full size with free slots, after either way of loading; without them
  // there would be no slot for a new quote.
  copy.contents.quotes.resize(kMaxPersonalQuotes);
  return copy;
}

SetupEnd leave(SetupContext& ctx, bool replaceable, std::string_view dosName) {
  SetupEnd end = SetupEnd::discarded;
  if (askYesNo(ctx.screen, in(ctx, kSaveQuestion), true)) {
    messageBoxCentre(ctx.screen, in(ctx, kSaving), 9);
    end = SetupEnd::saved;
    // An irreplaceable file stops the test before the save is tried, and the user gets the same
    // message as for a failed write.
    if (!replaceable || !saveReaderConfigFile(ctx.config, ctx.quotes, dosName)) {
      notice(ctx, in(ctx, kCannotWrite), lengthOf(ctx, kCannotWrite), true);
      end = SetupEnd::unsaved;
    }
  }
  useStartupColours(ctx);
  ctx.console.gotoXY(1, kLeavingRow);
  clearMenuScreen(ctx);
  return end;
}

}  // namespace

SetupResult runSetup(platform::Console& console, const ReaderConfig& inForce, std::string_view dosName) {
  WorkingCopy copy = loadWorkingCopy(console, inForce, dosName);
  // The context works on the members of copy, so copy has to outlive it and holds the user's
  // changes when the menus end.
  SetupContext ctx(console, copy.contents.config, copy.contents.quotes);
  hideMouse(ctx.screen);
  cursorNormal(ctx.screen);
  runMainMenu(ctx);
  const SetupEnd end = leave(ctx, copy.replaceable, dosName);
  return {end, copy.contents.config};
}

void runReaderSetup(Session& session) {
  // Closed before the menus run because saving replaces the file, which an open handle can prevent
  // on some systems.
  session.configFile.close();
  const SetupResult result = runSetup(session.console(), session.config);
  // Taken over before the file is read again, so the new settings remain if that reading fails.
  if (result.end != SetupEnd::discarded) session.config = result.config;
  session.configFile = platform::File::open(kReaderConfigName, platform::FileMode::read);
  // After a failed save the file may still hold the old settings, and reading it would undo the
  // changes meant to last for this run.
  if (result.end != SetupEnd::unsaved) readReaderConfigRecord(session.configFile, session.config);
}

}  // namespace reader
