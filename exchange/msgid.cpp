#include "exchange/msgid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>

#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/net_address.h"
#include "platform/dos_file.h"
#include "platform/file_replace.h"
#include "platform/format.h"
#include "platform/le_bytes.h"

namespace exchange {

namespace {
// A run reserves a block of serials at first, and twice as many each time
// it needs more, so a large export writes the file a few times only.
constexpr uint32_t kBlock = 1024;
constexpr uint32_t kLargestBlock = 64 * 1024;
std::string serialFile(const msgbase::Base& base) { return msgbase::baseFile(base, "MsgIdNo.Vyn"); }

// The first serial not reserved yet, as the file says (0 without one).
uint32_t reservedInFile(const msgbase::Base& base) {
  platform::File file = platform::File::open(serialFile(base), platform::FileMode::read);
  std::array<uint8_t, 4> bytes{};
  if (file && file.readExact(bytes.data(), bytes.size())) return platform::loadU32(bytes.data());
  return 0;
}

}  // namespace

MsgIdSerials::MsgIdSerials(msgbase::Base& base) : base_(base) {
  next_ = std::max(reservedInFile(base), uint32_t(std::time(nullptr)));
  reservedUpTo_ = next_;
}

uint32_t MsgIdSerials::next() {
  if (next_ >= reservedUpTo_) {
    // Another export may have reserved a block since: the file is read again
    // under the lock, so no two runs hand out the same serial.
    msgbase::Result<msgbase::BaseLock> lock = msgbase::lockPointers(base_);
    if (!lock) return 0;
    next_ = std::max(next_, reservedInFile(base_));
    // A block past the top would start the serials again from small ones,
    // which other stations may have seen: none is given.
    uint32_t block = block_ ? std::min(block_ * 2, kLargestBlock) : kBlock;
    if (next_ > UINT32_MAX - block) block = kBlock;
    if (next_ > UINT32_MAX - block) return 0;
    std::array<uint8_t, 4> bytes;
    platform::storeU32(bytes.data(), next_ + block);
    // Replaced whole, never emptied first: a run stopped half-way leaves the old block.
    if (!platform::replaceFile(serialFile(base_), bytes)) return 0;
    reservedUpTo_ = next_ + block;
    block_ = block;
  }
  return next_++;
}

std::string msgidValue(const msgbase::Base& base, const msgbase::AddressEntry& entry, uint32_t serial) {
  std::string address = msgbase::formatCompactAddress(entry.address);
  if (!(base.node.removeFlags & msgbase::kMsgid4d) && !entry.domain.empty()) address += "@" + entry.domain.str();
  return platform::format("%s %08x", address.c_str(), serial);
}

}  // namespace exchange
