// Setting, saving and listing the origin table that openBase loads (the lines
// that close echomail messages; see origin_table.h for the file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace msgbase {

struct Base;

// The longest origin text that setOrigin accepts.
constexpr size_t kMaxOriginText = 58;

// The DOS name of the table: baseDir + "Origins.Vyn".
std::string originFileName(const Base& base);

// Sets origin `number` (0 to 255) to `text` (at most 58 characters), writes the
// table and confirms "Origin#N set to "TEXT"". Other numbers and longer texts
// end the program through fatalError, with nothing changed.
void setOrigin(Base& base, int64_t number, std::string_view text);

// Writes the in-memory table whole to "Origins.Vyn", under the tables' lock
// and merged with the file: entries this process did not change since it read
// the table keep what another program stored in them. A file that cannot be
// written, or a lock that cannot be had, is fatal.
void saveOrigins(Base& base);

// "Origins:" and one line "%3d : TEXT" for every entry in use.
void listOrigins(Base& base);

}  // namespace msgbase
