#include "reader/reading/find_messages.h"

#include "msgbase/area_table.h"
#include "msgbase/message_index.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "reader/reading/search_form.h"
#include "reader/reading/search_results.h"
#include "reader/reading/search_texts.h"
#include "reader/toolkit/backdrop.h"
#include "reader/toolkit/message_box.h"

namespace reader {
namespace {

// Takes every key waiting: true when one of them was Esc. The search polls
// only every so many messages, so keys typed meanwhile are not meant for it
// unless one is Esc.
bool escapeTyped(ScreenContext& ctx) {
  bool escape = false;
  while (ctx.console.keyWaiting()) {
    const int key = ctx.console.readKey();
    if (key == 0)
      ctx.console.readKey();
    else if (key == platform::keys::escape)
      escape = true;
  }
  return escape;
}

void showProgress(Session& session, const msgbase::SearchProgress& progress) {
  ScreenContext& ctx = session.screen;
  const std::string description = msgbase::areaRecord(session.base, progress.area).description.str();
  const std::string text = platform::format(std::string(pick(ctx, texts::kSearching)).c_str(), progress.area,
                                            description.c_str(), int(progress.found));
  messageBoxCentre(ctx, text, int(text.size()));
  useColours(ctx, ColourEntry::D, ColourEntry::A);
  ctx.console.flush();
}

void pressAnyKey(ScreenContext& ctx, const Bilingual& text) {
  noticeAndWait(ctx, pick(ctx, text), int(pick(ctx, text).size()));
}

// Asks for a search and runs it. True when it found something: the memory
// then holds the new results; otherwise it keeps the last ones.
bool newSearch(Session& session) {
  ScreenContext& ctx = session.screen;
  SearchMemory& memory = session.state.search;
  if (!askWhatToFind(ctx, memory)) return false;
  const msgbase::TextMatcher matcher(memory.typed);
  const msgbase::SearchRequest request{matcher, memory.fields, session.config.showKludges != 0};
  int64_t checkedAt = 0;
  auto goOn = [&](const msgbase::SearchProgress& progress) {
    showProgress(session, progress);
    if (progress.messagesRead - checkedAt < msgbase::kSearchCheckEvery) return true;
    checkedAt = progress.messagesRead;
    return !escapeTyped(ctx);
  };
  msgbase::SearchRun run;
  const bool complete = memory.everyArea
                            ? msgbase::searchAllAreas(session.base, request, run, goOn)
                            : msgbase::searchArea(session.base, session.state.currentArea, request, run, goOn);
  if (run.hits.empty()) {
    pressAnyKey(ctx, texts::kNothingFound);
    return false;
  }
  memory.hits = std::move(run.hits);
  memory.stopped = !complete;
  memory.highlighted = 0;
  memory.opened.reset();
  return true;
}

// The hit still names a message of the base: the mail processor may have
// purged the area since.
bool stillThere(Session& session, const msgbase::SearchHit& hit) {
  return msgbase::areaExists(session.base, hit.area) && hit.message < msgbase::messageCountOf(session.base, hit.area);
}

bool onOpenedResult(const Session& session) {
  const SearchMemory& memory = session.state.search;
  const ReaderState& state = session.state;
  return memory.opened && !memory.hits.empty() && memory.opened->area == state.currentArea &&
         memory.opened->message == state.currentMessage;
}

}  // namespace

std::optional<msgbase::SearchHit> findMessages(Session& session) {
  SearchMemory& memory = session.state.search;
  // The form opens over the viewer, which is its backdrop, or on the screen a
  // list cleared as it ended.
  if (!session.screen.backdrop.screen) registerBlankBackdrop(session.screen);
  if (!onOpenedResult(session) && !newSearch(session)) return std::nullopt;
  for (;;) {
    const ResultsEnd end = showSearchResults(session);
    clearScreen(session.screen);
    registerBlankBackdrop(session.screen);
    switch (end) {
      case ResultsEnd::open: {
        const msgbase::SearchHit hit = memory.hits[size_t(memory.highlighted)];
        if (!stillThere(session, hit)) {
          pressAnyKey(session.screen, texts::kResultGone);
          continue;
        }
        memory.opened = hit;
        return hit;
      }
      case ResultsEnd::newSearch: newSearch(session); continue;
      case ResultsEnd::stop: session.state.quitRequested = true; return std::nullopt;
      case ResultsEnd::leave: return std::nullopt;
    }
  }
}

}  // namespace reader
