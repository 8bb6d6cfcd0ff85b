// Searching bytes eight at a time: a stretch of memory read as 64-bit words,
// byte i of the stretch in bits 8i to 8i + 7 of its word whatever the
// machine's byte order, and the bytes of a word that hold a value marked in
// bit 7 of each.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace msgbase::byte_words {

inline constexpr uint64_t kLowSevenBits = 0x7F7F7F7F7F7F7F7Full;
inline constexpr uint64_t kEachByte = 0x0101010101010101ull;

inline uint64_t wordAt(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) {
    uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped |= uint64_t(p[i]) << (8 * i);
    word = swapped;
  }
  return word;
}

// The last word of a stretch that ends before eight bytes, filled up with
// `filler`.
inline uint64_t lastWordAt(const uint8_t* p, size_t size, uint8_t filler) {
  uint8_t last[8];
  std::memset(last, filler, 8);
  for (size_t i = 0; i < size; ++i) last[i] = p[i];
  return wordAt(last);
}

// Bit 7 set in each byte of the word that is zero, exactly: no carry runs from
// one byte into the next.
inline uint64_t zeroBytes(uint64_t word) { return ~(((word & kLowSevenBits) + kLowSevenBits) | word | kLowSevenBits); }
inline uint64_t bytesOf(uint64_t word, uint8_t c) { return zeroBytes(word ^ (kEachByte * c)); }
inline size_t firstMarkedByte(uint64_t marks) { return size_t(std::countr_zero(marks) / 8); }

}  // namespace msgbase::byte_words
