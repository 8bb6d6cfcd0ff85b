// The two steps of the mail exchange that touch messages of an area, both
// through the base's open-area handle: reading a stored message, and
// appending a finished one as it stands (nothing is added to it). Besides
// them, the few index changes the handle does not make: the reply links the
// toss finds and the Sent marks of the export, written in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "msgbase/message_index.h"
#include "msgbase/open_area.h"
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

// Appends `message` to `area` as a new message, as it stands; its number, or
// the refusal (a full area, a failed write). `personal` notes it in the
// personal-mail journal.
msgbase::Result<int> appendStoredMessage(msgbase::Base& base, int area, const StoredMessage& message, bool personal);

// Gives message `message` a new text record, keeping its number, links and
// status; the old record stays in the file with nothing pointing at it, and
// the personal-mail journal is left as it is.
msgbase::Outcome replaceStoredMessage(msgbase::Base& base, int area, int message, const StoredMessage& m);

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

// Flushes an open file to the disk.
bool syncFile(platform::File& file);

// Puts an area's files on the disk.
bool syncAreaFiles(msgbase::Base& base, int area);

}  // namespace exchange
