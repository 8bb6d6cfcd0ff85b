// A fixed-width, zero-terminated text field of an on-disk record.
//
// The field keeps all N bytes exactly as read, including whatever follows the
// terminator, so a record is written back byte for byte. Reading never runs past
// the field: a field without a terminating zero yields its N bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

template <size_t N>
struct FixedText {
  static_assert(N > 0);
  std::array<uint8_t, N> bytes{};

  // The text up to the first zero byte, or all N bytes when there is none.
  std::string str() const {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const void* zero = std::memchr(begin, 0, N);
    size_t length = zero ? size_t(static_cast<const char*>(zero) - begin) : N;
    return std::string(begin, length);
  }
  bool empty() const { return bytes[0] == 0; }

  // Stores at most N - 1 bytes of `text` and a terminating zero; the bytes after
  // the terminator stay as they were, as a string copy into the field leaves them.
  void assign(std::string_view text) {
    size_t length = std::min(text.size(), N - 1);
    std::memcpy(bytes.data(), text.data(), length);
    bytes[length] = 0;
  }
  // Empties the field and zeroes its tail, the form of a newly made record.
  void clear() { bytes.fill(0); }

  void load(const uint8_t* p) { std::memcpy(bytes.data(), p, N); }
  void store(uint8_t* p) const { std::memcpy(p, bytes.data(), N); }

  bool operator==(const FixedText&) const = default;
};

}  // namespace platform
