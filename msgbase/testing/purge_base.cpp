/*
 * Builds a base on disk whose areas exercise the rules of a purge, and turns a base back into
 * comparable text. writePurgeBase writes the configuration and pointer files first, then opens the
 * base and appends messages through it. There are two ways to read the result: viewOfBase goes
 * through openBase, while messagesOnDisk and messagesInFiles parse the raw files and so show a
 * half-finished state as it is.
 */
#include "msgbase/testing/purge_base.h"

#include "msgbase/area_commands.h"
#include "msgbase/base_scan.h"
#include "msgbase/friends.h"
#include "msgbase/message_record.h"
#include "msgbase/pointers.h"
#include "msgbase/testing/friend_table.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"
#include "platform/le_bytes.h"

namespace msgbase::testing {

using platform::testing::readHostFile;
using platform::testing::writeHostFile;

// On 7 March the messages of 1 January are 65 days old and that of 1 February 34, all over the
// 30-day limit. Without "old" and "deleted" six messages remain, one above the limit of 5, so
// "root" goes although it is only 5 days old.
std::vector<TestMessage> purgeAreaOneMessages() {
  auto message = [](const char* date, const char* subject) {
    TestMessage m;
    m.date = date;
    m.subject = subject;
    m.text = std::string("Text of ") + subject + "\r";
    // The default, kAttrLocal, would make each message count as written here and unsent, which is
    // what keeps "unsent" from removal.
    m.attributes = 0;  // tossed in
    return m;
  };
  std::vector<TestMessage> m = {
      message("01 Jan 94  10:00:00", "old"),       message("01 Mar 94  10:00:00", "deleted"),
      message("02 Mar 94  10:00:00", "root"),      message("01 Jan 94  10:00:00", "locked"),
      message("03 Mar 94  10:00:00", "answer"),    message("01 Feb 94  10:00:00", "unsent"),
      message("05 Mar 94  10:00:00", "answer 2"),  message("06 Mar 94  10:00:00", "latest"),
  };
  m[1].status |= kStatusDeleted;
  m[3].status |= kStatusLocked;
  m[3].attributes |= kAttrLocked;
  m[5].attributes = kAttrLocal;
  // Links are message numbers counted from 0. The thread 2, 4, 6 is linked both ways, while 5
  // points back to 3 without a link forward. A purge has to renumber the links that stay and drop
  // those to removed messages.
  m[2].nextReply = 4;
  m[4].replyTo = 2;
  m[4].nextReply = 6;
  m[5].replyTo = 3;
  m[6].replyTo = 4;
  return m;
}

void writePurgeBase() {
  writeSampleBase(sampleNodeConfig(64), {{0, "Matrix (or Netmail)", "#NETMAIL"},
                                         {1, "Italian chat", "IT.CHAT"},
                                         {2, "Linux users", "LINUX.ITA"},
                                         {3, "Private notes", "#NOTES"},
                                         {63, "Bad Messages", "#BAD"}});
  writeFriendTable({definedFriend({2, 332, 100, 0})});
  // Each user has a row of 64 two-byte entries, one per area, so these 1024 bytes hold eight
  // users. User 2 in area 1 is at byte 2 * (2 * 64 + 1) = 258.
  std::string lastRead(16 * 64, '\0');
  auto setEntry = [&](int user, int area, int16_t message) {
    platform::storeI16(reinterpret_cast<uint8_t*>(lastRead.data()) + 2 * (user * 64 + area), message);
  };
  setEntry(0, 1, 6);
  setEntry(1, 1, 8);
  setEntry(2, 1, 1);
  setEntry(0, 2, 1);
  writeHostFile("msg/LastRead.Vyn", lastRead);
  writeHostFile("msg/DestPtr.Vyn", "");

  Base base;
  CapturedStream out;
  base.out = out.stream();
  // The tables and pointer files are written before this call, so that the base opens on them.
  openBase(base, kWholeBase);
  setAreaLimits(base, 1, 5, 30);
  linkFriend(base, 1, 0);
  for (const TestMessage& m : purgeAreaOneMessages()) appendTestMessage(base, 1, m);
  // One day old and already sent; only the subject changes between the next four appends.
  TestMessage recent;
  recent.date = "06 Mar 94  09:00:00";
  recent.attributes = kAttrSent | kAttrLocal;
  appendTestMessage(base, 2, recent);
  recent.subject = "Second";
  appendTestMessage(base, 2, recent);
  recent.subject = "Replaced";
  appendTestMessage(base, 3, recent);
  recent.subject = "Note";
  appendTestMessage(base, 3, recent);
  // The note replaced the first record: the index keeps only its own entry.
  std::string index = readHostFile(platform::hostPath(indexFileName(base, 3)));
  // This has to follow both appends: cutting the first entry makes "Note" message 0, while the
  // text file still holds the record of "Replaced".
  writeHostFile(platform::hostPath(indexFileName(base, 3)), index.substr(kIndexRecordSize));
  // The entries are out of message order and mix the areas, and 1/2 names a message that the purge
  // removes.
  for (auto [area, message] : {std::pair{1, 4}, {1, 2}, {2, 0}, {1, 7}, {3, 0}})
    appendDestPtr(base, "Mario Rossi", area, message);
  closeAreaTable(base);
}

BaseView viewOfBase() {
  BaseView view;
  Base base;
  CapturedStream out;
  base.out = out.stream();
  openBase(base, kWholeBase);
  // The text file is opened only once a message is found, so an area without messages needs none.
  for (int area = 1; area <= 3; ++area)
    for (int n = 0, count = messageCountOf(base, area); n < count; ++n) {
      IndexRecord index = readIndexRecord(base, area, n);
      platform::File text = platform::File::open(textFileName(base, area), platform::FileMode::read);
      MessageRecord m = readMessageRecord(base, text, index.textOffset);
      // The text offset is left out, so two bases with the same messages compare equal even if
      // their records lie at different places.
      view.messages.push_back(platform::format("%d/%d reply %d next %d status %04x %s|%s|%s|%s|%s", area, n,
                                               index.replyTo, index.nextReply, index.status, m.date.c_str(),
                                               m.fromName.c_str(), m.toName.c_str(), m.subject.c_str(),
                                               m.text.c_str()));
    }
  closeAreaTable(base);
  view.lastRead = readHostFile("msg/LastRead.Vyn");
  view.journal = readHostFile("msg/DestPtr.Vyn");
  return view;
}

std::vector<std::string> messagesInFiles(const std::string& index, const std::string& text) {
  std::vector<std::string> messages;
  const std::span<const uint8_t> textBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  // A partial entry at the end of the index is ignored.
  for (size_t at = 0; at + kIndexRecordSize <= index.size(); at += kIndexRecordSize) {
    IndexRecord record;
    record.load(reinterpret_cast<const uint8_t*>(index.data()) + at);
    const TextRecordExtent extent = textRecordAt(textBytes, record.textOffset);
    std::string line = platform::format("reply %d next %d status %04x ", record.replyTo, record.nextReply, record.status);
    // The text is cut out only for a whole record, because substr throws when the offset lies past
    // the end. `end` is a position in the file, so the offset is subtracted to get the length.
    if (extent.outcome == TextRecordExtent::whole)
      line += text.substr(size_t(record.textOffset), extent.end - size_t(record.textOffset));
    else
      line += platform::format("no whole record at %d", record.textOffset);
    messages.push_back(std::move(line));
  }
  return messages;
}

std::vector<std::string> messagesOnDisk(int area) {
  // The base is never opened, since openBase would finish a stopped purge; the directory is all
  // that the file names need here.
  Base base;
  base.node.baseDir.assign("MSG\\");
  // Existence is tested by DOS name, but reading needs the host path. A missing file counts as
  // empty.
  auto bytesOf = [](const std::string& dosName) {
    return platform::fileExists(dosName) ? readHostFile(platform::hostPath(dosName)) : std::string();
  };
  return messagesInFiles(bytesOf(indexFileName(base, area)), bytesOf(textFileName(base, area)));
}

}  // namespace msgbase::testing
