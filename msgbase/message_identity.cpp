/*
 * Takes the four header texts of a message as its identity and searches an area for the message
 * that has the same ones. Both lookups go from the index to a text offset and from there into the
 * text file; they open the files on each call and keep nothing in between.
 */
#include "msgbase/message_identity.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "platform/dos_file.h"

namespace msgbase {
namespace {

using platform::File;
using platform::FileMode;

// The text positions of the area's index records, read in one go.
std::vector<int32_t> textOffsets(Base& base, int area) {
  std::vector<int32_t> offsets;
  File index = File::open(indexFileName(base, area), FileMode::read);
  if (!index) return offsets;
  std::vector<uint8_t> bytes(size_t(std::max<int64_t>(index.size(), 0)));
  bytes.resize(index.read(bytes.data(), bytes.size()));
  // Bytes after the last whole record are left out: an index of 25 bytes gives two offsets.
  for (size_t at = 0; at + kIndexRecordSize <= bytes.size(); at += kIndexRecordSize) {
    IndexRecord record;
    record.load(bytes.data() + at);
    offsets.push_back(record.textOffset);
  }
  return offsets;
}

MessageIdentity identityAt(File& text, int32_t offset) {
  RecordHeaderTexts texts = readRecordHeaderTexts(text, offset);
  return {texts.date, texts.toName, texts.fromName, texts.subject};
}

}  // namespace

std::optional<MessageIdentity> identityOf(Base& base, int area, int message) {
  File index = File::open(indexFileName(base, area), FileMode::read);
  std::array<uint8_t, kIndexRecordSize> bytes;
  // The product is taken in 64 bits, so a large message number can't overflow it.
  if (message < 0 || !index || !index.seek(int64_t(message) * int64_t(kIndexRecordSize)) ||
      !index.readExact(bytes.data(), bytes.size()))
    return std::nullopt;
  IndexRecord record;
  record.load(bytes.data());
  File text = File::open(textFileName(base, area), FileMode::read);
  if (!text) return std::nullopt;
  MessageIdentity identity = identityAt(text, record.textOffset);
  if (text.readFailed()) return std::nullopt;
  return identity;
}

std::optional<int> findMessage(Base& base, int area, const MessageIdentity& identity, int oldNumber) {
  const std::vector<int32_t> offsets = textOffsets(base, area);
  File text = File::open(textFileName(base, area), FileMode::read);
  if (!text) return std::nullopt;
  const int count = int(offsets.size());
  // From old number 5 the order is 5, 4, 6, 3, 7, so at equal distance the lower number wins. The
  // bound reaches every message even from outside the area: with 5 messages and old number 12,
  // message 0 is at distance 12, below the limit of 17.
  for (int distance = 0; distance <= count + std::abs(oldNumber); ++distance)
    for (int n : {oldNumber - distance, oldNumber + distance}) {
      if (n >= 0 && n < count && identityAt(text, offsets[size_t(n)]) == identity) return n;
      // At distance 0 both numbers are the same, and one look is enough.
      if (distance == 0) break;
    }
  return std::nullopt;
}

}  // namespace msgbase
