// What the fuzz targets share: a private directory for the files a target
// writes, a one-directory base over it, and a reader that splits one input into
// the pieces a target needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "msgbase/base.h"

namespace fuzz {

// A directory of this process's own (in /dev/shm when there is one), made on
// first use and named after the target.
const std::string& privateDirectory(std::string_view target);

void writeFile(const std::string& path, std::string_view bytes);

// Ends the run with `what` on stderr when `condition` is false, so that the
// fuzzer keeps the input that broke a property.
void require(bool condition, const char* what);

// A base whose directory is `directory` (an absolute name, so the fuzzer keeps
// its own current directory) with `areaCount` areas and its streams on
// /dev/null. Nothing is opened or written.
msgbase::Base quietBase(const std::string& directory, uint16_t areaCount);

// An area table of `areaCount` records in which the areas named have a
// description and a tag: "#NETMAIL" for netmail, "#LOCAL", or an echo tag.
std::string areaTableBytes(uint16_t areaCount);
void describeArea(std::string& table, int area, std::string_view description, std::string_view tag);

struct AreaToDescribe {
  int number;
  const char* description;
  const char* tag;
};

// A quiet base of 64 areas in the target's private directory, with the areas
// named described in its area table and the table open; made on the first call
// of the process, the same base afterwards.
msgbase::Base& sharedBase(std::string_view target, std::initializer_list<AreaToDescribe> areas);

// Splits a fuzz input: bytes and small numbers from the front, the rest as a
// whole. Reading past the end gives zeros and empty pieces.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
  uint8_t byte();
  uint16_t word();
  // A piece of at most `maxLength` bytes, its length taken from the next byte
  // (or two bytes when maxLength > 255).
  std::string_view piece(size_t maxLength);
  std::string_view rest() { return std::exchange(rest_, {}); }

 private:
  std::string_view rest_;
};

}  // namespace fuzz
