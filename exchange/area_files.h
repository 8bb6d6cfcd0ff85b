// The two steps of the mail exchange that touch an area's files: reading a
// stored message, and appending a finished one as it stands. Both keep the
// area's files open across messages, since a toss or a scan goes through
// thousands of them.
//
// An append writes the text record first, closing zeros included, and the
// index record that points at it last: a run stopped between the two leaves a
// text record that nothing points at, never an index record without its text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/message_index.h"
#include "platform/dos_file.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// A message as the base keeps it.
struct StoredMessage {
  msgbase::MessageHeader header;
  msgbase::IndexRecord index;
  std::string date, toName, fromName, subject;
  std::string text;  // CR line ends
};

// Why a message could not be stored.
enum class StoreRefusal { none, areaFull, tooLarge, writeFailed };
const char* storeRefusalText(StoreRefusal refusal);

// Appends finished messages, keeping each area's files open until flush().
class AreaAppender {
 public:
  // `afterEachWrite`, when set, is called after each file write of an append.
  explicit AreaAppender(msgbase::Base& base, std::function<void()> afterEachWrite = {})
      : base_(base), afterEachWrite_(std::move(afterEachWrite)) {}
  AreaAppender(const AreaAppender&) = delete;
  AreaAppender& operator=(const AreaAppender&) = delete;

  // Appends the message to the area (its header, texts and text as given;
  // index record with the given links and status); its number, or a refusal.
  struct Result {
    int number = -1;
    StoreRefusal refusal = StoreRefusal::none;
  };
  Result append(int area, const StoredMessage& message);
  // The number of messages of an area, as the appender sees it.
  int messageCount(int area);
  // Where the next text record of the area goes.
  int64_t nextTextOffset(int area);
  // Writes the next text record at `offset` (not beyond the current end),
  // over what a stopped append left there.
  void rewindText(int area, int64_t offset);
  // Rewrites the links of one index record (a reply found later, say).
  bool setLinks(int area, int message, int16_t replyTo, int16_t nextReply);
  // Index record of a message, or nothing.
  std::optional<msgbase::IndexRecord> indexRecord(int area, int message);
  // Flushes every open area file to the disk and closes it; false when a
  // write failed.
  bool flush();

 private:
  struct OpenArea {
    platform::File index, text;
    int count = 0;
    int64_t nextOffset = 0;
  };
  OpenArea* open(int area);
  void stepDone() {
    if (afterEachWrite_) afterEachWrite_();
  }
  msgbase::Base& base_;
  std::function<void()> afterEachWrite_;
  std::map<int, OpenArea> areas_;
};

// Reads the messages of one area, its files held open.
class AreaReader {
 public:
  AreaReader(msgbase::Base& base, int area);
  int count() const { return int(index_.size()); }
  const msgbase::IndexRecord& indexRecord(int message) const { return index_[size_t(message)]; }
  // The message; nothing when its record cannot be read.
  std::optional<StoredMessage> read(int message);

 private:
  bool load(int64_t offset);  // fills the window from `offset`
  std::vector<msgbase::IndexRecord> index_;
  platform::File text_;
  std::vector<uint8_t> window_;  // bytes of the text file from windowStart_
  int64_t windowStart_ = -1;
  size_t windowFilled_ = 0;
};

// Sets and clears status bits of the index records and attribute bits of the
// headers of some messages of an area, in place. False when a write failed.
bool updateMessageFlags(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t setStatus,
                        uint16_t setAttributes);

// Flushes an open file to the disk.
bool syncFile(platform::File& file);

}  // namespace exchange
