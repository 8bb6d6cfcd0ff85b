/*
 * Converts index records and message headers to and from their bytes on disk, and changes them in
 * place. A status operation takes the area's lock, reads the index record, writes it back at the
 * same position and then brings the header at the record's textOffset into line. An attribute
 * operation uses the index just to find the header. After a write the change is reported through
 * noteAreaFilesChanged. The operations end the program on failure, while rewriteIndexRecord hands
 * the refusal back to its caller.
 */
#include "msgbase/message_index.h"

#include <array>

#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "platform/format.h"
#include "platform/record_file.h"
#include "platform/le_bytes.h"

namespace msgbase {

using platform::File;
using platform::FileMode;
using platform::loadI16;
using platform::loadI32;
using platform::loadU16;
using platform::storeI16;
using platform::storeI32;
using platform::storeU16;

// Fields are read one by one at fixed offsets because the struct is usually padded to 12 bytes in
// memory, while a record takes 10 on disk. The caller must supply 10 readable bytes.
void IndexRecord::load(const uint8_t* p) {
  textOffset = loadI32(p + 0);
  replyTo = loadI16(p + 4);
  nextReply = loadI16(p + 6);
  status = loadU16(p + 8);
}

void IndexRecord::store(uint8_t* p) const {
  storeI32(p + 0, textOffset);
  storeI16(p + 4, replyTo);
  storeI16(p + 6, nextReply);
  storeU16(p + 8, status);
}

// The nodes come before the nets on disk. The caller must supply 14 readable bytes.
void MessageHeader::load(const uint8_t* p) {
  method = loadU16(p + 0);
  origNode = loadI16(p + 2);
  destNode = loadI16(p + 4);
  origNet = loadI16(p + 6);
  destNet = loadI16(p + 8);
  attributes = loadU16(p + 10);
  destPoint = loadI16(p + 12);
}

// The seven two-byte fields cover the whole 14 bytes, so a load followed by a store keeps
// everything but the fields changed in between.
void MessageHeader::store(uint8_t* p) const {
  storeU16(p + 0, method);
  storeI16(p + 2, origNode);
  storeI16(p + 4, destNode);
  storeI16(p + 6, origNet);
  storeI16(p + 8, destNet);
  storeU16(p + 10, attributes);
  storeI16(p + 12, destPoint);
}

std::string indexFileName(const Base& base, int area) {
  // The cast keeps the number to four digits: area 300 gives "012c", and -3 gives "fffd" rather
  // than eight digits.
  return baseFile(base, platform::format("MPTR%04x.VYN", unsigned(uint16_t(area))));
}

std::string textFileName(const Base& base, int area) {
  return baseFile(base, platform::format("MPKT%04x.VYN", unsigned(uint16_t(area))));
}

int messageCountOf(Base& base, int area) {
  auto size = platform::fileSize(indexFileName(base, area));
  // The division drops a partial record at the end: 25 bytes count as 2 messages.
  return size ? int(*size / int64_t(kIndexRecordSize)) : 0;
}

namespace {

// Opens the index of an existing area and reads the record of a message,
// leaving the file open for a write-back at the same position.
IndexRecord readRecordFrom(Base& base, File& index, int area, int message, FileMode mode,
                           const char* negativeText) {
  // The area is checked before its file is opened, so a bad area number gets its own text even
  // when index files happen to exist.
  requireArea(base, area);
  index = File::open(indexFileName(base, area), mode);
  if (!index) fatalError(base, "Quorvex corrupted!");
  // Message -1 asks for byte -10, which the seek refuses. A number beyond the count passes here
  // and fails at the read below.
  if (!index.seek(int64_t(message) * int64_t(kIndexRecordSize))) fatalError(base, negativeText);
  std::array<uint8_t, kIndexRecordSize> bytes;
  // A whole record is required: in an index of 25 bytes message 2 starts at byte 20, has 5 bytes
  // and counts as not found.
  if (!index.readExact(bytes.data(), bytes.size())) fatalError(base, "I can't find the message");
  IndexRecord record;
  record.load(bytes.data());
  return record;
}

// Changes attribute bits in a message's header; false when the header could
// not be changed, the attribute word then staying as it was.
bool changeHeaderAttributes(Base& base, int area, const IndexRecord& record, uint16_t setMask, uint16_t clearMask) {
  File text = File::open(textFileName(base, area), FileMode::update);
  // A missing text file is reported as false and not as fatal, since the callers differ:
  // changeStatus carries on, changeAttributes ends the program.
  if (!text || !text.seek(record.textOffset)) return false;
  std::array<uint8_t, kMessageHeaderSize> bytes;
  if (!text.readExact(bytes.data(), bytes.size())) return false;
  MessageHeader header;
  header.load(bytes.data());
  // Bits are set first and cleared after, so a bit in both masks ends up clear. With 0x0100
  // stored, setting 0x0004 gives 0x0104.
  header.attributes = uint16_t((header.attributes | setMask) & ~clearMask);
  header.store(bytes.data());
  const bool written = platform::writeRecordsAt(text, record.textOffset, bytes);
  text.close();
  noteAreaFilesChanged(base);
  return written;
}

// What one status operation does to the two files. Zero in both attribute masks means that the
// header is left alone. The confirmation is used as a printf format and must take exactly two
// ints.
struct StatusChange {
  uint16_t setStatus, clearStatus;        // index record bits
  uint16_t setAttribute, clearAttribute;  // header bits kept equal to them
  const char* confirmation;               // message number first, then area
};

bool writeRecordAt(File& index, int message, const IndexRecord& record) {
  std::array<uint8_t, kIndexRecordSize> bytes;
  record.store(bytes.data());
  // The chain stops at the first failure: an index that did not open gives false without a write,
  // and a failed close counts as a failed write.
  return index && platform::writeRecordsAt(index, int64_t(message) * int64_t(kIndexRecordSize), bytes) &&
         index.close();
}

// The area's lock for a change of one record: a busy area ends the program
// with the lock's text, like any failed write of a status operation.
BaseLock areaLockOrExit(Base& base, int area) {
  // Checked before locking, so that an area that does not exist is reported as such and not with
  // the lock's text.
  requireArea(base, area);
  return valueOrExit(base, lockArea(base, area));
}

void changeStatus(Base& base, int area, int message, bool quiet, const StatusChange& change) {
  // Kept in a local up to the end of the function, so the lock covers the read, the write-back and
  // the header change together.
  BaseLock lock = areaLockOrExit(base, area);
  File index;
  IndexRecord record = readRecordFrom(base, index, area, message, FileMode::update, "the message doesn't exist");
  // Stored (0x0008) with received (0x0002) set becomes 0x000a. The locked bit is not consulted, so
  // a locked message can be marked deleted as well.
  record.status = uint16_t((record.status | change.setStatus) & ~change.clearStatus);
  const bool written = writeRecordAt(index, message, record);
  // Must come before the check below, because fatalError ends the program and a change partly made
  // would go unreported.
  noteAreaFilesChanged(base);
  if (!written) fatalError(base, "I can't rewrite the message header");
  if (!quiet) std::fprintf(base.out, change.confirmation, message, area);
  // The header's copy of the bits is kept up as well as it can be: the status
  // in the index is what counts.
  if (change.setAttribute || change.clearAttribute)
    changeHeaderAttributes(base, area, record, change.setAttribute, change.clearAttribute);
}

void changeAttributes(Base& base, int area, int message, uint16_t setMask, uint16_t clearMask) {
  BaseLock lock = areaLockOrExit(base, area);
  File index;
  // Read mode is enough, as the record serves just to find the header through its textOffset.
  IndexRecord record = readRecordFrom(base, index, area, message, FileMode::read, "the message doesn't exist");
  index.close();
  // Here the header is all the operation changes: not changing it is a failure.
  if (!changeHeaderAttributes(base, area, record, setMask, clearMask))
    fatalError(base, "I can't rewrite the message header");
}

}  // namespace

// The record replaces the stored one as a whole, so the caller should start from one it has read
// and pass the number of an existing message. An index that cannot be opened and a failed write
// give the same refusal.
Outcome rewriteIndexRecord(Base& base, int area, int message, const IndexRecord& record) {
  Result<BaseLock> lock = lockArea(base, area);
  if (!lock) return lock.refusal();
  File index = File::open(indexFileName(base, area), FileMode::update);
  const bool written = writeRecordAt(index, message, record);
  noteAreaFilesChanged(base);
  if (!written) return refusal(Status::writeFailure, "I can't rewrite the message header");
  return Done{};
}

IndexRecord readIndexRecord(Base& base, int area, int message) {
  requireArea(base, area);
  // Reads through the files kept in base.recentArea, unlike the status operations, which open the
  // index themselves.
  return valueOrExit(base, readHeldIndexRecord(base, base.recentArea, area, message));
}

void markDeleted(Base& base, int area, int message, bool quiet) {
  // No attribute bit stands for deletion, so both header masks are zero and the text file is not
  // opened.
  changeStatus(base, area, message, quiet, {kStatusDeleted, 0, 0, 0, "message %d in area %d deleted\n"});
}
void markUndeleted(Base& base, int area, int message, bool quiet) {
  changeStatus(base, area, message, quiet, {0, kStatusDeleted, 0, 0, "message %d in area %d undeleted\n"});
}
void markReceived(Base& base, int area, int message, bool quiet) {
  // The same fact has a different bit in each word, 0x0002 in the status and 0x0004 in the
  // attributes, hence the separate masks.
  changeStatus(base, area, message, quiet,
               {kStatusReceived, 0, kAttrReceived, 0, "message %d in area %d marked as received\n"});
}
void markNotReceived(Base& base, int area, int message, bool quiet) {
  changeStatus(base, area, message, quiet,
               {0, kStatusReceived, 0, kAttrReceived, "message %d in area %d marked as not received\n"});
}
void lockMessage(Base& base, int area, int message, bool quiet) {
  // Again two different bits: 0x0010 in the status, 0x0400 in the attributes.
  changeStatus(base, area, message, quiet,
               {kStatusLocked, 0, kAttrLocked, 0, "message %d in area %d locked: undeletable\n"});
}
void unlockMessage(Base& base, int area, int message, bool quiet) {
  changeStatus(base, area, message, quiet,
               {0, kStatusLocked, 0, kAttrLocked, "message %d in area %d unlocked: now you can delete it\n"});
}
// The status in the index does not follow: setting kAttrReceived here leaves kStatusReceived as it
// was.
void setAttributes(Base& base, int area, int message, uint16_t mask) { changeAttributes(base, area, message, mask, 0); }
void clearAttributes(Base& base, int area, int message, uint16_t mask) {
  changeAttributes(base, area, message, 0, mask);
}

}  // namespace msgbase
