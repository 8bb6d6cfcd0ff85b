#include "exchange/msgid.h"

#include <array>
#include <ctime>

#include "exchange/control_lines.h"
#include "msgbase/base.h"
#include "platform/dos_file.h"
#include "platform/format.h"
#include "platform/le_bytes.h"

namespace exchange {

namespace {
constexpr uint32_t kBlock = 1024;
std::string serialFile(const msgbase::Base& base) { return msgbase::baseFile(base, "MsgIdNo.Vyn"); }
}  // namespace

MsgIdSerials::MsgIdSerials(msgbase::Base& base) : base_(base) {
  uint32_t last = 0;
  platform::File file = platform::File::open(serialFile(base), platform::FileMode::read);
  std::array<uint8_t, 4> bytes{};
  if (file && file.readExact(bytes.data(), bytes.size())) last = platform::loadU32(bytes.data());
  next_ = std::max(last, uint32_t(std::time(nullptr)));
  reservedUpTo_ = next_;
}

uint32_t MsgIdSerials::next() {
  if (next_ >= reservedUpTo_) {
    std::array<uint8_t, 4> bytes;
    platform::storeU32(bytes.data(), next_ + kBlock);
    platform::File file = platform::File::open(serialFile(base_), platform::FileMode::create);
    if (!file || !file.write(bytes.data(), bytes.size()) || !file.close()) return 0;
    reservedUpTo_ = next_ + kBlock;
  }
  return next_++;
}

std::string msgidValue(const msgbase::Base& base, const msgbase::AddressEntry& entry, uint32_t serial) {
  std::string address = addressText(entry.address);
  if (!(base.node.removeFlags & msgbase::kMsgid4d) && !entry.domain.empty()) address += "@" + entry.domain.str();
  return platform::format("%s %08x", address.c_str(), serial);
}

}  // namespace exchange
