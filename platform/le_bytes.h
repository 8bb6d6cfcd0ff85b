// Little-endian field access for on-disk records.
//
// Every record of the message base and of the configuration files is read and
// written field by field at its offset through these helpers, never by copying a
// struct, so the layout on disk does not depend on the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

inline uint16_t loadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline int16_t loadI16(const uint8_t* p) { return int16_t(loadU16(p)); }
inline uint32_t loadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t loadI32(const uint8_t* p) { return int32_t(loadU32(p)); }

inline void storeU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void storeI16(uint8_t* p, int16_t v) { storeU16(p, uint16_t(v)); }
inline void storeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void storeI32(uint8_t* p, int32_t v) { storeU32(p, uint32_t(v)); }

template <size_t N>
void loadBytes(const uint8_t* p, std::array<uint8_t, N>& out) {
  std::memcpy(out.data(), p, N);
}
template <size_t N>
void storeBytes(uint8_t* p, const std::array<uint8_t, N>& in) {
  std::memcpy(p, in.data(), N);
}

}  // namespace platform
