// Arbitrary bytes taken as a user list and as the name looked up. A found
// address is one word of one record's text; when the records are put in
// order first (as a user list is kept), a name whose key starts a record is
// always found.
//
// Input layout: one byte of flags (bit 0: sort the records), the name (a
// piece of up to 80 bytes), then the file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "reader/compose/user_list.h"

namespace {

// A record's text as the lookup compares it: up to its first zero byte.
std::string_view recordText(std::string_view record) {
  record = record.substr(0, reader::kUserListTextSize);
  return record.substr(0, record.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::InputReader input(data, size);
  const bool sorted = input.byte() & 1;
  std::string name(input.piece(80));
  name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
  std::string_view file = input.rest();

  std::vector<std::string_view> records;
  for (size_t at = 0; at + reader::kUserListRecordSize <= file.size(); at += reader::kUserListRecordSize)
    records.push_back(file.substr(at, reader::kUserListRecordSize));
  std::string bytes;
  if (sorted) {
    std::stable_sort(records.begin(), records.end(),
                     [](std::string_view a, std::string_view b) { return recordText(a) < recordText(b); });
    for (std::string_view r : records) bytes.append(r);
    bytes.append(file.substr(records.size() * reader::kUserListRecordSize));
  } else {
    bytes.assign(file);
  }
  const std::string path = fuzz::privateDirectory("user_list_fuzz") + "/users.lst";
  fuzz::writeFile(path, bytes);

  const std::string key = reader::userListKey(name);
  const bool listed = std::any_of(records.begin(), records.end(),
                                  [&](std::string_view r) { return recordText(r).starts_with(key); });
  std::string address = "left over";
  const reader::UserListLookup result = reader::lookupUserList(name, path, address);
  fuzz::require(result != reader::UserListLookup::cannotOpen, "the list written cannot be opened");
  if (result == reader::UserListLookup::found) {
    fuzz::require(listed, "found a name that no record starts with");
    fuzz::require(address.size() <= reader::kUserListTextSize, "address longer than a record");
    fuzz::require(address.find(' ') == std::string::npos && address.find('\0') == std::string::npos,
            "address is not one word");
  } else {
    fuzz::require(address.empty(), "address not emptied when nothing is found");
    fuzz::require(!(sorted && listed), "a listed name is not found in an ordered list");
  }
  return 0;
}
