#include "reader/reading/mail_scan.h"

#include <vector>

#include "msgbase/open_area.h"
#include "msgbase/pointers.h"
#include "platform/ascii_case.h"
#include "platform/format.h"
#include "reader/toolkit/message_box.h"
#include "reader/reading/reading_texts.h"

namespace reader {
namespace {

constexpr size_t kToNameSize = 36;

// The record's addressee equals `name` without regard to case. The field
// ends at its first zero byte, or after its 36 bytes when it has none.
bool nameMatches(const uint8_t* record, std::string_view name) {
  const size_t length = name.size();
  // Most records are told apart by where their field ends.
  if (length > kToNameSize || (length < kToNameSize && record[length] != 0)) return false;
  return platform::equalIgnoringAsciiCase(std::string_view(reinterpret_cast<const char*>(record), length), name);
}

// The areas met during one scan, kept open: a journal holds a record for
// every message the user ever got, and resolving and opening an index file for
// each of them would cost more than reading the whole journal.
class OpenAreas {
 public:
  explicit OpenAreas(msgbase::Base& base) : base_(base) {}

  // The index record of a message, when its area and the message still exist.
  std::optional<msgbase::IndexRecord> read(int area, int message) {
    if (!msgbase::areaExists(base_, area)) return std::nullopt;
    msgbase::OpenArea* open = handleFor(area);
    if (!open) return std::nullopt;
    msgbase::Result<msgbase::IndexRecord> record = open->indexRecord(message);
    if (!record) return std::nullopt;
    return *record;
  }

 private:
  static constexpr size_t kOpenAtMost = 8;

  msgbase::OpenArea* handleFor(int area) {
    for (msgbase::OpenArea& open : handles_)
      if (open.number() == area) return &open;
    msgbase::Result<msgbase::OpenArea> fresh = msgbase::OpenArea::open(base_, area);
    if (!fresh) return nullptr;
    if (handles_.size() < kOpenAtMost) return &handles_.emplace_back(std::move(fresh).value());
    msgbase::OpenArea& replaced = handles_[next_];
    next_ = (next_ + 1) % kOpenAtMost;
    return &(replaced = std::move(fresh).value());
  }

  msgbase::Base& base_;
  std::vector<msgbase::OpenArea> handles_;
  size_t next_ = 0;
};

}  // namespace

std::optional<PersonalMessage> findPersonalMessage(msgbase::Base& base, std::string_view name) {
  // A name that cannot be stored never matches; neither does an empty one,
  // which would match every record whose field is empty.
  if (name.empty() || name.size() > kToNameSize) return std::nullopt;

  msgbase::DestPtrReader journal(base);
  msgbase::DestPtrRecord record;
  OpenAreas openAreas(base);
  while (journal.next(record)) {
    if (!nameMatches(record.toName.bytes.data(), name)) continue;
    std::optional<msgbase::IndexRecord> index = openAreas.read(record.area, record.message);
    if (index && (index->status & (msgbase::kStatusDeleted | msgbase::kStatusReceived)) == 0)
      return PersonalMessage{record.area, record.message, *index};
  }
  return std::nullopt;
}

void scanPersonalMail(Session& session) {
  ScreenContext& ctx = session.screen;
  const std::string searching =
      platform::format(std::string(pick(ctx, texts::kSearchingMessagesFor)).c_str(),
                       session.userName().c_str());
  messageBoxCentre(ctx, searching, int(searching.size()));
  ctx.console.flush();

  if (std::optional<PersonalMessage> found = findPersonalMessage(session.base, session.userName())) {
    enterArea(session, found->area);
    session.state.currentMessage = int16_t(found->message);
    session.state.currentIndex = found->index;
    return;
  }
  noticeAndWait(ctx, pick(ctx, texts::kNoMoreMessagesForYou), 48);
}

}  // namespace reader
