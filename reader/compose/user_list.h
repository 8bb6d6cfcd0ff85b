// Finding a person's network address in a FidoNet user list.
//
// A user list is a file of 62-byte records sorted by name, no header:
//    0  60  text   "Surname, First names", padding blanks, and the person's
//               network address as the last blank-separated word
//   60   2  CR LF
// The record count is the file length / 62 (a cut record at the end does not
// count).
#pragma once

#include <string>
#include <string_view>

namespace reader {

inline constexpr size_t kUserListRecordSize = 62;
inline constexpr size_t kUserListTextSize = 60;

enum class UserListLookup {
  found = 0,
  cannotOpen = -1,
  notFound = -2,
};

// The key a name is searched by: "Alpha Beta" as "Beta, Alpha", "Alpha Beta
// Gamma" as "Gamma, Alpha Beta", a name without blank ("Sysop") as ", Sysop".
// Blanks around the name do not count.
std::string userListKey(std::string_view name);

// Binary search of `fileName` (a DOS name) for the first characters of the
// name's key, letter case as written; "Beta, Alpha" also matches a record that
// begins "Beta, Alphaville". `address` is emptied first, and on success holds the
// last word of the record's text.
UserListLookup lookupUserList(std::string_view name, std::string_view fileName, std::string& address);

}  // namespace reader
