/*
 * Replaces a file in two steps that share only the scratch name, which each derives anew from the
 * same DOS name.
 */
#include "platform/file_replace.h"

#include "platform/dos_file.h"

namespace platform {

std::string scratchNameBeside(std::string_view dosName) {
  size_t nameStart = dosName.find_last_of("\\/:");
  nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
  // Searching from nameStart skips dots in directories: "A.B\USER" becomes "A.B\USER.$$$".
  size_t dot = dosName.find('.', nameStart);
  return std::string(dosName.substr(0, dot)) + ".$$$";
}

bool writeScratchBeside(std::string_view dosName, std::span<const uint8_t> bytes) {
  const std::string scratch = scratchNameBeside(dosName);
  File file = File::open(scratch, FileMode::create);
  bool written = file && file.write(bytes.data(), bytes.size()) && file.sync();
  // close() stands first so that it runs even after a failed write, and before the scratch file is
  // removed or renamed.
  written = file.close() && written;
  if (!written) removeFile(scratch);
  return written;
}

bool commitScratchBeside(std::string_view dosName) {
  const std::string scratch = scratchNameBeside(dosName);
  if (renameFile(scratch, dosName)) return true;
  removeFile(scratch);
  return false;
}

bool replaceFile(std::string_view dosName, std::span<const uint8_t> bytes) {
  return writeScratchBeside(dosName, bytes) && commitScratchBeside(dosName);
}

}  // namespace platform
