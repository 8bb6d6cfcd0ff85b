/*
 * Converts the whole table between memory and a flat buffer, which the caller must size to
 * kOriginTableSize bytes.
 */
#include "msgbase/origin_table.h"

namespace msgbase {

void decodeOriginTable(const uint8_t* bytes, OriginTable& table) {
  for (int k = 0; k < kOriginCount; ++k) table.entries[k].load(bytes + k * kOriginEntrySize);
}

void encodeOriginTable(const OriginTable& table, uint8_t* bytes) {
  for (int k = 0; k < kOriginCount; ++k) table.entries[k].store(bytes + k * kOriginEntrySize);
}

}  // namespace msgbase
