/*
 * Moves whole files between disk and a string, byte for byte, with no change of line ends.
 */
#include "reader/editor/text_file.h"

#include "platform/dos_file.h"

namespace reader {

std::optional<std::string> readWholeFile(std::string_view dosName) {
  platform::File in = platform::File::open(dosName, platform::FileMode::read);
  if (!in) return std::nullopt;
  std::string bytes;
  char chunk[16384];
  while (size_t got = in.read(chunk, sizeof chunk)) bytes.append(chunk, got);
  return bytes;
}

bool writeWholeFile(std::string_view dosName, std::string_view bytes) {
  platform::File out = platform::File::open(dosName, platform::FileMode::create);
  // The steps run in this order and stop at the first failure; a failed close also makes the
  // result false.
  return out && out.write(bytes.data(), bytes.size()) && out.close();
}

}  // namespace reader
