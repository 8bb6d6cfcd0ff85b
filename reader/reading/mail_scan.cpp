#include "reader/reading/mail_scan.h"

#include <array>
#include <vector>

#include "msgbase/pointers.h"
#include "platform/format.h"
#include "platform/ascii_case.h"
#include "reader/toolkit/message_box.h"
#include "reader/reading/reading_texts.h"

namespace reader {
namespace {

constexpr size_t kToNameSize = 36;

// The record's addressee equals `upperName` without regard to case. The field
// ends at its first zero byte, or after its 36 bytes when it has none.
bool nameMatches(const uint8_t* record, std::string_view upperName) {
  const size_t length = upperName.size();
  if (length > kToNameSize || (length < kToNameSize && record[length] != 0)) return false;
  for (size_t i = 0; i < length; ++i)
    if (platform::upperAscii(record[i]) != uint8_t(upperName[i])) return false;
  return true;
}

// The index files of the areas met during one scan, kept open: a journal
// holds a record for every message the user ever got, and resolving and
// opening an index file for each of them would cost more than reading the
// whole journal.
class IndexFiles {
 public:
  explicit IndexFiles(msgbase::Base& base) : base_(base) {}

  // The index record of a message, when its area and the message still exist.
  std::optional<msgbase::IndexRecord> read(int area, int message) {
    if (!msgbase::areaExists(base_, area)) return std::nullopt;
    Entry& entry = entryFor(area);
    if (message < 0 || message >= entry.count) return std::nullopt;
    std::array<uint8_t, msgbase::kIndexRecordSize> bytes;
    if (!entry.file.seek(int64_t(message) * int64_t(bytes.size())) || !entry.file.readExact(bytes.data(), bytes.size()))
      return std::nullopt;
    msgbase::IndexRecord record;
    record.load(bytes.data());
    return record;
  }

 private:
  static constexpr size_t kOpenAtMost = 8;
  struct Entry {
    int area = -1;
    int count = 0;  // messages of the area; 0 without an index file
    platform::File file;
  };

  Entry& entryFor(int area) {
    for (Entry& entry : entries_)
      if (entry.area == area) return entry;
    Entry fresh;
    fresh.area = area;
    fresh.file = platform::File::open(msgbase::indexFileName(base_, area), platform::FileMode::read);
    if (fresh.file) fresh.count = int(fresh.file.size() / int64_t(msgbase::kIndexRecordSize));
    if (entries_.size() < kOpenAtMost) return entries_.emplace_back(std::move(fresh));
    Entry& replaced = entries_[next_];
    next_ = (next_ + 1) % kOpenAtMost;
    return replaced = std::move(fresh);
  }

  msgbase::Base& base_;
  std::vector<Entry> entries_;
  size_t next_ = 0;
};

}  // namespace

std::optional<PersonalMessage> findPersonalMessage(msgbase::Base& base, std::string_view name) {
  std::string upperName(name);
  for (char& c : upperName) c = char(platform::upperAscii(uint8_t(c)));
  // A name that cannot be stored never matches; neither does an empty one,
  // which would match every record whose field is empty.
  if (upperName.empty() || upperName.size() > kToNameSize) return std::nullopt;

  msgbase::DestPtrReader journal(base);
  msgbase::DestPtrRecord record;
  IndexFiles indexFiles(base);
  while (journal.next(record)) {
    if (!nameMatches(record.toName.bytes.data(), upperName)) continue;
    std::optional<msgbase::IndexRecord> index = indexFiles.read(record.area, record.message);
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
  messageBoxCentre(ctx, pick(ctx, texts::kNoMoreMessagesForYou),
                   48);
  waitKeyOrClick(ctx);
  useColours(ctx, ColourEntry::D, ColourEntry::A);
}

}  // namespace reader
