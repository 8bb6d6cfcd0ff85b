/*
 * Shows the stored search hits as a list and tells the caller why the list ended. ResultsScreen
 * gives runRowList callbacks for the frame, a row and an input. The shared state is
 * session.state.search: the rows come from its hits, and the highlight goes back into it. A row's
 * names and text are not in the hit, so drawing a row reads its message from the base again,
 * through areas kept open in a map while the screen lasts.
 */
#include "reader/reading/search_results.h"

#include <algorithm>
#include <map>

#include "msgbase/shown_subject.h"
#include "msgbase/open_area.h"
#include "platform/format.h"
#include "platform/keys.h"
#include "reader/reading/list_rows.h"
#include "reader/reading/reading_texts.h"
#include "reader/reading/row_list.h"
#include "reader/reading/search_texts.h"
#include "reader/toolkit/help_pages.h"
#include "reader/toolkit/screen_size.h"

namespace reader {
namespace {

namespace keys = platform::keys;

// Columns at 80: area, number, sender 15, subject 21, the found text in the
// rest up to the paging column; a wider screen gives names and subject a
// quarter of its extra columns each.
struct Columns {
  size_t sender = 15;
  size_t subject = 21;
  size_t found = 0;
};

Columns columnsFor(int width) {
  const int extra = extraColumns(width);
  Columns c;
  c.sender += size_t(extra / 4);
  c.subject += size_t(extra / 4);
  constexpr int kFixed = 5 + 1 + 5 + 1 + 1 + 1 + 1;  // area, number, the blanks, the paging column
  // At 80 columns with no extra ones, 80 - 15 - 15 - 21 leaves 29 for the found text, and a row
  // takes 12 + 15 + 1 + 21 + 1 + 29 = 79 columns. On a screen too narrow for the rest the width is
  // 0, not a negative number turned into a huge size_t.
  c.found = size_t(std::max(width - kFixed - int(c.sender) - int(c.subject), 0));
  return c;
}

// Context before a match that lies far into its line.
constexpr size_t kLeadBeforeMatch = 12;
constexpr std::string_view kCutMark = "...";

const ListButton kButtons[] = {
    {&texts::kFindButton, '/'},
    {&texts::kListAbortButton, keys::escape},
    {&texts::kListTextButton, keys::enter},
    {&texts::kHelpButton, '?'},
};

class ResultsScreen {
 public:
  explicit ResultsScreen(Session& session) : session_(session), ctx_(session.screen), memory_(session.state.search) {}

  ResultsEnd run() {
    RowList list;
    list.count = int(memory_.hits.size());
    list.drawFrame = [this] { drawFrame(); };
    list.drawEntry = [this](int entry, int row, bool highlighted) { drawEntry(entry, row, highlighted); };
    // Stands if runRowList comes back without act having set another end.
    ResultsEnd end = ResultsEnd::leave;
    runRowList(ctx_, list, memory_.highlighted, [&](const ListInput& input, int entry) {
      // Stored before the key is looked at, so the highlight is kept whichever way the list ends.
      memory_.highlighted = entry;
      return act(input, end);
    });
    return end;
  }

 private:
  RowAction act(const ListInput& input, ResultsEnd& end) {
    const uint8_t key = listKeyOf(ctx_, kButtons, input).value_or(0);
    switch (key) {
      case keys::enter: end = ResultsEnd::open; return {0};
      case keys::escape: end = ResultsEnd::leave; return {0};
      case '/': end = ResultsEnd::newSearch; return {0};
      case 'S': end = ResultsEnd::stop; return {0};
      case '?': helpSearchResults(ctx_); return {};
      default: return {std::nullopt, false, true};
    }
  }

  // Opens an area on first use and keeps it for later rows. A refused opening gives nullptr and is
  // not remembered, so the next row of that area tries again. The pointer stays good while other
  // areas are added, since a std::map does not move its entries.
  msgbase::OpenArea* area(int number) {
    auto found = areas_.find(number);
    if (found == areas_.end()) {
      msgbase::Result<msgbase::OpenArea> opened = msgbase::OpenArea::open(session_.base, number);
      if (!opened) return nullptr;
      found = areas_.emplace(number, std::move(*opened)).first;
    }
    return &found->second;
  }

  void drawFrame() {
    const Columns c = columnsFor(ctx_.console.screenWidth());
    useColours(ctx_, ColourEntry::R, ColourEntry::A);
    writeGlyphs(ctx_, 1, 1,
                " Area  msg# " + fitted(pick(ctx_, texts::kResultFrom), c.sender) + " " +
                    fitted(pick(ctx_, texts::kResultSubject), c.subject) + " " +
                    std::string(pick(ctx_, texts::kResultFound)));
    std::string count = platform::format(std::string(pick(ctx_, texts::kFoundCount)).c_str(), int(memory_.hits.size()));
    if (memory_.stopped) count += pick(ctx_, texts::kStoppedMark);
    const int buttons = drawListButtons(ctx_, kButtons);
    useColours(ctx_, ColourEntry::R, ColourEntry::A);
    writeGlyphs(ctx_, 1, ctx_.console.screenLength(), fitted(count, size_t(std::max(buttons - 2, 0))));
  }

  // Where the text was found, as the last column shows it.
  std::string foundText(const msgbase::SearchHit& hit, const msgbase::MessageRecord& record, size_t width) {
    switch (hit.field) {
      case msgbase::FoundIn::sender: return std::string(pick(ctx_, texts::kFromLabel)) + record.fromName;
      case msgbase::FoundIn::addressee: return std::string(pick(ctx_, texts::kToLabel)) + record.toName;
      case msgbase::FoundIn::subject:
        return std::string(pick(ctx_, texts::kSubjectLabel)) + msgbase::shownSubject(record.toName, record.header.attributes, record.subject);
      case msgbase::FoundIn::text: break;
    }
    const std::string_view text = record.text;
    // An offset past the text, as when the message could not be read and the record is empty,
    // gives an empty column.
    if (size_t(hit.lineStart) >= text.size()) return {};
    std::string line(text.substr(size_t(hit.lineStart), hit.lineLength));
    // A match beyond the column is brought into view, with a little before it.
    const size_t needle = msgbase::TextMatcher(memory_.typed).length();
    // With 29 columns and a needle of 5, a match at column 24 just fits and the line stays whole.
    // One at column 40 gives the mark and the line from column 28 on, so the match starts 15
    // columns in.
    if (hit.matchColumn + needle > width && hit.matchColumn > kLeadBeforeMatch)
      line = std::string(kCutMark) + line.substr(hit.matchColumn - kLeadBeforeMatch);
    return line;
  }

  void drawEntry(int entry, int row, bool highlighted) {
    const msgbase::SearchHit& hit = memory_.hits[size_t(entry)];
    const Columns c = columnsFor(ctx_.console.screenWidth());
    // An area or message that cannot be read leaves these empty: the row still shows both numbers,
    // with blank names and the colours of a message not deleted.
    msgbase::MessageRecord record;
    uint16_t status = 0;
    if (msgbase::OpenArea* open = area(hit.area)) {
      if (auto read = open->record(hit.message)) record = std::move(*read);
      if (auto index = open->indexRecord(hit.message)) status = index->status;
    }
    useRowColours(ctx_, highlighted, status & msgbase::kStatusDeleted, session_.addressedToUser(record.toName));
    std::string text = platform::format("%5d %5d ", hit.area, hit.message) + fitted(record.fromName, c.sender) + " " +
                       fitted(msgbase::shownSubject(record.toName, record.header.attributes, record.subject), c.subject) + " " + fitted(foundText(hit, record, c.found), c.found);
    // Keeps the last column free even where the fixed columns alone are wider than the screen.
    text.resize(std::min<size_t>(text.size(), size_t(std::max(ctx_.console.screenWidth() - 1, 0))));
    writeGlyphs(ctx_, 1, row, text);
  }

  Session& session_;
  ScreenContext& ctx_;
  SearchMemory& memory_;
  std::map<int, msgbase::OpenArea> areas_;
};

}  // namespace

ResultsEnd showSearchResults(Session& session) { return ResultsScreen(session).run(); }

}  // namespace reader
