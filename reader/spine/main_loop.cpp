#include "reader/spine/main_loop.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "msgbase/message_index.h"
#include "msgbase/pointers.h"
#include "platform/numbers.h"
#include "reader/compose/compose_commands.h"
#include "reader/toolkit/edit_line.h"
#include "reader/reading/mail_scan.h"
#include "reader/reading/new_mail.h"
#include "reader/reading/reading_texts.h"
#include "reader/outside/export_command.h"
#include "reader/session/busy_base.h"
#include "reader/toolkit/message_box.h"
#include "reader/spine/startup.h"
#include "reader/spine/spine_texts.h"

namespace reader {
namespace {

constexpr int kMessageNumberLength = 6;

void pressAnyKey(Session& session, const Bilingual& text, int length) {
  ScreenContext& ctx = session.screen;
  noticeAndWait(ctx, pick(ctx, text), length);
}

// Keeps the user's place in the area being left.
void storeLastRead(Session& session) {
  if (!userKeepsPointers(session)) return;
  const ReaderState& state = session.state;
  std::optional<msgbase::BaseLock> lock = holdForChange(session, msgbase::lockPointers(session.base));
  if (!lock) return;
  msgbase::setLastRead(session.base, state.currentUser, state.currentArea, state.currentMessage, true);
}

void changeArea(Session& session, const Screens& screens) {
  storeLastRead(session);
  screens.selectArea(session, true, false, session.state.currentArea + 1);
}

// Leaves the area for the next one with new mail, on its first new message.
void nextAreaWithNew(Session& session) {
  if (!requirePointerUser(session)) return;
  storeLastRead(session);
  const std::optional<int> area = nextAreaWithNewMail(session);
  if (!area) return pressAnyKey(session, texts::kNoAreaWithNewMail, texts::kUserNotEnabledLength);
  enterArea(session, *area);
  ReaderState& state = session.state;
  const int pointer = msgbase::readLastReadEntry(session.base, state.currentUser, *area).value_or(0);
  state.currentMessage = int16_t(std::clamp(pointer + 1, 0, std::max(state.messageCount - 1, 0)));
}

void nextMessage(Session& session, const Screens& screens) {
  ReaderState& state = session.state;
  if (state.currentMessage < state.messageCount - 1) {
    ++state.currentMessage;
    return;
  }
  switch (session.config.areaChangeMode) {
    case 1: changeArea(session, screens); break;
    case 2: beep(session.screen); break;
    default: {
      const bool change = askYesNo(session.screen, pick(session.screen, texts::kChangeAreaAtEnd),
                                   true);
      useColours(session.screen, ColourEntry::D, ColourEntry::A);
      if (change) changeArea(session, screens);
    }
  }
}

// Follows a reply link of the current message. A link is a message number of
// the same area; the mail processor may have purged the area since it set the
// link, so one that points beyond the messages left is refused like no link.
void followLink(Session& session, int link) {
  ReaderState& state = session.state;
  if (link > 0 && link < state.messageCount)
    state.currentMessage = int16_t(link);
  else
    beep(session.screen);
}

void goToNumber(Session& session) {
  ScreenContext& ctx = session.screen;
  ReaderState& state = session.state;
  messageBoxCentre(ctx, "Please insert message number: ", 72);
  std::string typed;
  const int accepted =
      editLine(ctx, ctx.console.whereX(), ctx.console.whereY(), kMessageNumberLength, typed, CaseMode::asTyped, false);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  if (accepted != 0) return;
  const int64_t number = platform::leadingNumber(typed);
  if (number >= 0 && number < state.messageCount)
    state.currentMessage = int16_t(number);
  else
    beep(ctx);
}

void deleteMessage(Session& session) {
  ReaderState& state = session.state;
  std::optional<msgbase::BaseLock> lock = holdAreaForChange(session, state.currentArea);
  if (!lock) return;
  msgbase::markDeleted(session.base, state.currentArea, state.currentMessage, true);
  if (state.currentMessage < state.messageCount - 1) ++state.currentMessage;
}

// Makes the message chosen from a search's results current, entering its area
// (and keeping the user's place in the one left) when it lies in another.
void openFound(Session& session, const std::optional<msgbase::SearchHit>& found) {
  ReaderState& state = session.state;
  if (!found) return;
  if (found->area != state.currentArea) {
    storeLastRead(session);
    enterArea(session, found->area);
  }
  if (found->message < state.messageCount) state.currentMessage = found->message;
}

// The message list, plain or as discussions, and what it leaves to follow:
// the other form of the list, or the search, which goes back to the list when
// it is left without opening a message.
void messageLists(Session& session, const Screens& screens) {
  ReaderState& state = session.state;
  while (!state.quitRequested) {
    if (state.threadView)
      screens.threadList(session);
    else
      screens.messageList(session);
    const Command next = std::exchange(state.followUp, Command::none);
    if (next == Command::messageList) continue;
    if (next != Command::search) return;
    const std::optional<msgbase::SearchHit> found = screens.findMessages(session);
    if (found) return openFound(session, found);
  }
}

void dosShell(Session& session, const Screens& screens) {
  clearScreen(session.screen);
  screens.dosShell(session, session.config.language);
  setUpScreen(session.screen);
}

}  // namespace

void performCommand(Session& session, const Screens& screens, Command code) {
  ReaderState& state = session.state;
  switch (code) {
    case Command::none: return;
    case Command::next: return nextMessage(session, screens);
    case Command::previous:
      if (state.currentMessage > 0)
        --state.currentMessage;
      else
        beep(session.screen);
      return;
    case Command::first: state.currentMessage = 0; return;
    case Command::last:
      if (state.messageCount > 0) state.currentMessage = int16_t(state.messageCount - 1);
      return;
    case Command::nextReply: return followLink(session, state.currentIndex.nextReply);
    case Command::replyTo: return followLink(session, state.currentIndex.replyTo);
    case Command::lastRead:
      // Entering the area again reads the stored pointer, and puts a pointer
      // beyond the messages on the last one.
      if (requirePointerUser(session)) enterArea(session, state.currentArea);
      return;
    case Command::goTo: return goToNumber(session);
    case Command::changeArea: return changeArea(session, screens);
    case Command::nextNewArea: return nextAreaWithNew(session);
    case Command::catchUp:
      if (requirePointerUser(session)) catchUpArea(session);
      return;
    case Command::personalMail:
      if (requirePointerUser(session)) scanPersonalMail(session);
      return;
    // S in the lists leaves the reader as S in the viewer does: the user's
    // place (the message the viewer showed) is kept.
    case Command::messageList:
      messageLists(session, screens);
      if (state.quitRequested) storeLastRead(session);
      return;
    case Command::search:
      openFound(session, screens.findMessages(session));
      if (state.quitRequested) storeLastRead(session);
      return;
    case Command::deleteMessage: return deleteMessage(session);
    case Command::lock:
      if (std::optional<msgbase::BaseLock> lock = holdAreaForChange(session, state.currentArea))
        msgbase::lockMessage(session.base, state.currentArea, state.currentMessage, true);
      return;
    case Command::exportMessage: return exportCommand(session, screens);
    case Command::toggleKludges: session.config.showKludges = session.config.showKludges ? 0 : 1; return;
    case Command::shell: return dosShell(session, screens);
    case Command::setup: setupAndStartAgain(session, screens); return;
    case Command::stop:
      storeLastRead(session);
      state.quitRequested = true;
      return;
    case Command::reply: return composeMessage(session, screens, ComposeKind::reply);
    case Command::newMessage: return composeMessage(session, screens, ComposeKind::newMessage);
    case Command::change: return composeMessage(session, screens, ComposeKind::change);
    case Command::forward: return composeMessage(session, screens, ComposeKind::forward);
    // The viewer and the lists keep these for themselves.
    case Command::lineDown:
    case Command::lineUp:
    case Command::pageDown:
    case Command::pageUp:
    case Command::help:
    case Command::externalView:
    case Command::nodeInfo:
    case Command::open:
    case Command::leave: break;
  }
  beep(session.screen);
}

namespace {

// The commands that act on the message shown, rather than move from it.
bool actsOnShownMessage(Command code) {
  switch (code) {
    case Command::deleteMessage:
    case Command::lock:
    case Command::exportMessage:
    case Command::reply:
    case Command::change:
    case Command::forward:
    case Command::nextReply:
    case Command::replyTo: return true;
    default: return false;
  }
}

// Takes up what another program did to the area; true when the message the
// user was at is gone, which is then said.
bool followAndTellLoss(Session& session) {
  followCurrentArea(session);
  if (!std::exchange(session.state.placeLost, false)) return false;
  pressAnyKey(session, texts::kMessageGone, texts::kMessageGoneLength);
  return true;
}

}  // namespace

void runMainLoop(Session& session, const Screens& screens) {
  ReaderState& state = session.state;
  while (!state.quitRequested) {
    followAndTellLoss(session);
    const Command code = screens.viewMessage(session, state.currentArea, state.currentMessage);
    // The area may have changed while the viewer waited for the key: a command
    // acts on the message that was shown, and moves from it, under the
    // numbers the area has now; none acts on a message that is gone.
    if (followAndTellLoss(session) && actsOnShownMessage(code)) continue;
    performCommand(session, screens, code);
    takeAreaAsItIs(session);
  }
}

int runReader(Session& session, const Screens& screens, std::span<const std::string> arguments, bool baseOpen) {
  switch (startUp(session, screens, arguments, baseOpen)) {
    case StartOutcome::usage: return 1;
    case StartOutcome::leave: return orderlyExit(session);
    case StartOutcome::read: break;
  }
  runMainLoop(session, screens);
  return orderlyExit(session);
}

}  // namespace reader
