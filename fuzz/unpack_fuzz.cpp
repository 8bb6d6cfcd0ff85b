// Arbitrary bytes taken as a stored message text: unpacked, exported, and
// packed again. Packing the unpacked text and unpacking that must give the same
// text back, less its LF and soft line breaks, which the packed form cannot keep.
// The bytes taken as a plain text must survive packing in the same way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "msgbase/pack.h"

namespace {

std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string withoutDroppedBytes(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, text.find('\0'))) {
    if (c != '\n' && c != '\x8D') out += c;
  }
  return out;
}

void requireRoundTrip(std::string_view text) {
  std::string packed;
  msgbase::packText(text, packed);
  fuzz::require(!packed.empty() && packed.back() == '\0', "packed text not terminated");
  std::string again;
  const size_t consumed = msgbase::unpackText(bytesOf(packed), again);
  fuzz::require(consumed == packed.size(), "unpacking stopped inside a packed text");
  fuzz::require(again == withoutDroppedBytes(text), "round trip changed the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);

  std::string text;
  const size_t consumed = msgbase::unpackText(input, text);
  fuzz::require(consumed <= size, "consumed more than the input");
  fuzz::require(text.size() <= msgbase::kMaxUnpackedText, "text beyond the buffer");
  fuzz::require(text.find('\0') == std::string::npos, "zero inside an unpacked text");
  requireRoundTrip(text);

  static platform::File devNull = platform::File::openHost("/dev/null", platform::FileMode::create);
  fuzz::require(devNull.isOpen(), "cannot open /dev/null");
  fuzz::require(msgbase::expandToFile(input, '\n', devNull), "export failed");

  const std::string_view plain(reinterpret_cast<const char*>(data), size);
  if (withoutDroppedBytes(plain).size() <= msgbase::kMaxUnpackedText) requireRoundTrip(plain);
  return 0;
}
