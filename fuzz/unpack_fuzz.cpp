// Arbitrary bytes taken as a stored message text: unpacked, exported, and
// packed again. Packing the unpacked text and unpacking that must give the same
// text back, less its LF and soft line breaks, which the packed form cannot keep.
// The bytes taken as a plain text must survive packing in the same way. The
// unpacker, which takes several bytes a step, must agree with the plainest one
// byte at a time.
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

// The packed form one byte at a time: a byte below 0x80 is itself, 0x80 and x
// is the character x + 127 (nothing when that is 0), any other byte is a
// dictionary entry; the text ends at a zero, which is consumed, or at the end
// of the input. Once kMaxUnpackedText characters are stored the text is cut
// there, and the bytes that store nothing and a zero right after are consumed.
struct Unpacked {
  std::string text;
  size_t consumed = 0;
};

Unpacked unpackByteByByte(std::span<const uint8_t> in) {
  Unpacked r;
  size_t i = 0;
  while (i < in.size()) {
    if (r.text.size() >= msgbase::kMaxUnpackedText) {
      r.text.resize(msgbase::kMaxUnpackedText);
      while (i < in.size() && in[i] == 0x80 + 13) ++i;  // the soft line break's entry stores nothing
      r.consumed = i < in.size() && in[i] == 0 ? i + 1 : i;
      return r;
    }
    const uint8_t b = in[i++];
    if (b == 0) {
      r.consumed = i;
      return r;
    }
    if (b < 0x80) {
      r.text += char(b);
    } else if (b > 0x80) {
      r.text += msgbase::dictionaryEntry(b - 0x80);
    } else if (i < in.size() && in[i] != 0) {
      const uint8_t c = uint8_t(in[i++] + 127);
      if (c) r.text += char(c);
    }
  }
  if (r.text.size() > msgbase::kMaxUnpackedText) r.text.resize(msgbase::kMaxUnpackedText);
  r.consumed = i;
  return r;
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
  const Unpacked plainly = unpackByteByByte(input);
  fuzz::require(text == plainly.text, "unpacked otherwise than byte by byte");
  fuzz::require(consumed == plainly.consumed, "consumed otherwise than byte by byte");
  requireRoundTrip(text);

  static platform::File devNull = platform::File::openHost("/dev/null", platform::FileMode::create);
  fuzz::require(devNull.isOpen(), "cannot open /dev/null");
  fuzz::require(msgbase::expandToFile(input, '\n', devNull), "export failed");

  const std::string_view plain(reinterpret_cast<const char*>(data), size);
  if (withoutDroppedBytes(plain).size() <= msgbase::kMaxUnpackedText) requireRoundTrip(plain);
  return 0;
}
