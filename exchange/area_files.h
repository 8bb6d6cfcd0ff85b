// The two steps of the mail exchange that touch messages of an area: reading
// a stored message, through the base's open-area handle, and appending a
// finished one as it stands (nothing is added to it), its record encoded by
// the writer's own encoding step. The appends of a toss or an export keep the
// area's files open across thousands of messages, which the handle's append,
// opening them by name for each message, does not (four times the time of a
// 10,000-message toss). Besides them, the few index changes the handle does
// not make: the reply links the toss finds and the Sent marks of the export.
//
// An append writes the text record first, closing zeros included, the index
// record that points at it after, and the journal record last, through the
// writer's own steps (msgbase/record_append.h): a failed write takes the
// earlier ones back out, so the files stay in whole records, and a run stopped
// between two writes leaves a text record that nothing points at, never an
// index record without its text. Every write counts as a change of the base's
// area files, so handles read them afresh.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/message_index.h"
#include "msgbase/open_area.h"
#include "msgbase/record_encoding.h"
#include "platform/dos_file.h"

namespace msgbase {
struct Base;
}

namespace exchange {

// A message as the base keeps it. For netmail the header's net, node and
// point fields hold the addresses as the reader works them out.
struct StoredMessage {
  msgbase::MessageHeader header;
  msgbase::IndexRecord index;
  std::string date, toName, fromName, subject;
  std::string text;  // CR line ends
};

// Appends finished messages, keeping each area's files open until flush().
// An area whose index names text past the end of its text file is damaged
// ("Quorvex corrupted!"): nothing is written to it until it is repaired.
class AreaAppender {
 public:
  // `afterEachWrite`, when set, is called after each file write of an append.
  explicit AreaAppender(msgbase::Base& base, std::function<void()> afterEachWrite = {})
      : base_(base), afterEachWrite_(std::move(afterEachWrite)) {}
  AreaAppender(const AreaAppender&) = delete;
  AreaAppender& operator=(const AreaAppender&) = delete;

  // Appends `message` to `area` as a new message; its number, or the refusal
  // (a full area, a failed write). `personal` notes it in the personal-mail
  // journal too.
  msgbase::Result<int> append(int area, const StoredMessage& message, bool personal);
  // Gives message `message` a new text record, keeping its number, links and
  // status; the old record stays in the file with nothing pointing at it, and
  // the personal-mail journal is left as it is.
  msgbase::Outcome replace(int area, int message, const StoredMessage& m);
  // The same for many messages of one area at once: the text records in one
  // run, then the index in one write. False when a write failed.
  struct Replacement {
    int message;
    StoredMessage stored;
  };
  msgbase::Outcome replaceAll(int area, const std::vector<Replacement>& replacements);
  // The number of messages of an area, and where its next text record goes;
  // refused when its files cannot be opened, or when the area is damaged so
  // that a record appended to it would be read as part of another.
  struct Position {
    int count = 0;
    int64_t nextTextOffset = 0;
  };
  msgbase::Result<Position> position(int area);
  // Writes the next text record at `offset` (not beyond the current end),
  // over what a stopped append left there.
  void rewindText(int area, int64_t offset);
  // True when message `number` of the area is `m` stored at `textOffset`: its
  // index record points there, and the text record there is m's own.
  bool holds(int area, int number, int64_t textOffset, const StoredMessage& m);
  // Flushes every open area file (to the disk too unless `toDisk` is false)
  // and closes it; false when a write failed.
  bool flush(bool toDisk = true);

 private:
  struct HeldArea {
    platform::File index, text;
    // Their names here, resolved once: looking them up again for every
    // message would read the directory each time.
    std::string indexHost, textHost;
    int count = 0;
    int64_t nextOffset = 0;
    bool rewound = false;  // nextOffset was set back on purpose for the next append
    bool damaged = false;  // an index record names bytes past the end of the text file: nothing is written
    uint64_t refreshedAtLock = 0;  // base.locks.taken when last refreshed; 0: never
  };
  HeldArea* open(int area);
  void openFiles(int area, HeldArea& held);
  // Takes up what another program (the reader, say) appended since, and opens
  // the files anew when others were put in their place. Called under the
  // area's lock.
  void refresh(int area, HeldArea& a);
  // Appends the record at the area's next text position, then its index
  // record as number `number` (and the journal record when `personal`), each
  // write undone when a later one fails (msgbase::writeAppendedRecord).
  msgbase::Outcome write(int area, HeldArea& a, int number, const msgbase::EncodedRecord& record, bool personal);
  void stepDone() {
    if (afterEachWrite_) afterEachWrite_();
  }
  msgbase::Base& base_;
  std::function<void()> afterEachWrite_;
  std::map<int, HeldArea> areas_;
};

// Reads the messages of one area through one handle.
class AreaReader {
 public:
  AreaReader(msgbase::Base& base, int area);
  int count() const { return count_; }
  // The message; nothing when it cannot be read.
  std::optional<StoredMessage> read(int message);

 private:
  std::optional<msgbase::OpenArea> area_;
  int count_ = 0;
};

// The index record of a message, read from the file (nothing when it has none).
std::optional<msgbase::IndexRecord> readIndexEntry(msgbase::Base& base, int area, int message);

// Rewrites the links of one index record; false when it cannot be written.
bool setReplyLinks(msgbase::Base& base, int area, int message, int16_t replyTo, int16_t nextReply);

// Sets status bits in the index records of some messages of an area, in one
// write, and puts the index on the disk. False when a write failed.
bool setStatusBits(msgbase::Base& base, int area, const std::vector<int>& messages, uint16_t bits);

}  // namespace exchange
