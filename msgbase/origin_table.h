// The origin table, "Origins.Vyn" in the base directory: exactly 256 entries of
// 60 bytes (15360 bytes), entry k at offset 60 * k, no header. Entry k is the
// zero-terminated text of origin k; an entry whose first byte is zero is unused.
// The file is always read and written whole.
#pragma once

#include <array>

#include "platform/fixed_text.h"

namespace msgbase {

constexpr int kOriginCount = 256;
constexpr size_t kOriginEntrySize = 60;
constexpr size_t kOriginTableSize = kOriginCount * kOriginEntrySize;

struct OriginTable {
  std::array<platform::FixedText<kOriginEntrySize>, kOriginCount> entries{};
};

void decodeOriginTable(const uint8_t* bytes, OriginTable& table);
void encodeOriginTable(const OriginTable& table, uint8_t* bytes);

}  // namespace msgbase
