// Arbitrary bytes taken as the node configuration: decoded, listed, and
// encoded again. Every byte of the record must come back as it was read, the
// text fields' tails and the reserved bytes included, and the listings must
// stay inside the record's fields however the texts are terminated.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "msgbase/listings.h"
#include "msgbase/node_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::array<uint8_t, msgbase::kNodeConfigSize> bytes{};
  std::memcpy(bytes.data(), data, std::min(size, bytes.size()));

  msgbase::Base base = fuzz::quietBase(fuzz::privateDirectory("node_config_fuzz"), 64);
  msgbase::decodeNodeConfig(bytes.data(), base.node);
  std::array<uint8_t, msgbase::kNodeConfigSize> again{};
  msgbase::encodeNodeConfig(base.node, again.data());
  if (again != bytes) std::abort();

  msgbase::listDirectories(base);
  msgbase::listAddresses(base);
  msgbase::listUsers(base);
  if (!msgbase::sizeClassName(base.node.areaCount)) std::abort();
  return 0;
}
