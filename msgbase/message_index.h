// The two files of an area, in the base directory:
//   "MPTR%04x.VYN", the index: one 10-byte IndexRecord per message, message n at
//                   byte n * 10; the number of messages is the size / 10;
//   "MPKT%04x.VYN", the texts: for each message a 14-byte MessageHeader, four
//                   zero-terminated texts (date, addressee, sender, subject) and
//                   the text, packed or plain; the file ends with two zero bytes.
// %04x is the area number in four lower-case hexadecimal digits.
//
// IndexRecord:                          MessageHeader:
//   0 int32  textOffset                   0 uint16 method (2 plain, 10 packed)
//   4 int16  replyTo   (0 = none)         2 int16  origNode
//   6 int16  nextReply (0 = none)         4 int16  destNode
//   8 uint16 status                       6 int16  origNet
//                                         8 int16  destNet
//                                        10 uint16 attributes (MessageAttributes)
//                                        12 int16  destPoint
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/result.h"

namespace msgbase {

struct Base;

constexpr size_t kIndexRecordSize = 10;
constexpr size_t kMessageHeaderSize = 14;

// IndexRecord status bits.
constexpr uint16_t kStatusDeleted = 0x0001;
constexpr uint16_t kStatusReceived = 0x0002;
constexpr uint16_t kStatusSent = 0x0004;
constexpr uint16_t kStatusStored = 0x0008;  // set on every message the writer stores
constexpr uint16_t kStatusLocked = 0x0010;  // must not be deleted

// MessageAttributes, the FidoNet attribute word.
constexpr uint16_t kAttrPrivate = 0x0001;
constexpr uint16_t kAttrCrash = 0x0002;
constexpr uint16_t kAttrReceived = 0x0004;
constexpr uint16_t kAttrSent = 0x0008;
constexpr uint16_t kAttrFileAttached = 0x0010;
constexpr uint16_t kAttrInTransit = 0x0020;
constexpr uint16_t kAttrOrphan = 0x0040;
constexpr uint16_t kAttrKillSent = 0x0080;
constexpr uint16_t kAttrLocal = 0x0100;
constexpr uint16_t kAttrHold = 0x0200;
constexpr uint16_t kAttrLocked = 0x0400;
constexpr uint16_t kAttrFileRequest = 0x0800;
constexpr uint16_t kAttrReturnReceiptRequest = 0x1000;
constexpr uint16_t kAttrIsReturnReceipt = 0x2000;
constexpr uint16_t kAttrAuditRequest = 0x4000;
constexpr uint16_t kAttrFileUpdateRequest = 0x8000;

constexpr uint16_t kMethodPlain = 2;
constexpr uint16_t kMethodPacked = 10;

struct IndexRecord {
  int32_t textOffset = 0;
  int16_t replyTo = 0;
  int16_t nextReply = 0;
  uint16_t status = 0;

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const IndexRecord&) const = default;
};

struct MessageHeader {
  uint16_t method = 0;
  int16_t origNode = 0;
  int16_t destNode = 0;
  int16_t origNet = 0;
  int16_t destNet = 0;
  uint16_t attributes = 0;
  int16_t destPoint = 0;

  void load(const uint8_t* p);
  void store(uint8_t* p) const;
  bool operator==(const MessageHeader&) const = default;
};

// DOS names of an area's files.
std::string indexFileName(const Base& base, int area);
std::string textFileName(const Base& base, int area);

// The number of index records of an area (0 when its index file is missing).
int messageCountOf(Base& base, int area);

// The index record of a message. Refuses an area that does not exist, an index
// that cannot be opened ("Quorvex corrupted!"), a negative message ("the message
// doesn't exist") and one at or beyond the count ("I can't find the message").
IndexRecord readIndexRecord(Base& base, int area, int message);

// Writes the index record of a message in place: "I can't rewrite the message
// header" when the index cannot be opened for update or written.
Outcome rewriteIndexRecord(Base& base, int area, int message, const IndexRecord& record);

// Status operations: change the status bits of one message in place (and the
// matching attribute bits in its header), printing the confirmation unless quiet.
void markDeleted(Base& base, int area, int message, bool quiet);
void markUndeleted(Base& base, int area, int message, bool quiet);
void markReceived(Base& base, int area, int message, bool quiet);
void markNotReceived(Base& base, int area, int message, bool quiet);
void lockMessage(Base& base, int area, int message, bool quiet);
void unlockMessage(Base& base, int area, int message, bool quiet);
// Set or clear attribute bits of a message's header; the index is only read.
void setAttributes(Base& base, int area, int message, uint16_t mask);
void clearAttributes(Base& base, int area, int message, uint16_t mask);

}  // namespace msgbase
