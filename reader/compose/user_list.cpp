/*
 * Looks a name up by binary search straight in the file, reading one fixed-size record at a time.
 * The name becomes a surname-first key, which is compared with the start of each record, and the
 * address is the last word of the record that matches. The search relies on the file being sorted
 * in the same byte order as the comparison.
 */
#include "reader/compose/user_list.h"

#include <array>

#include "msgbase/nodelist_text.h"
#include "platform/dos_file.h"

namespace reader {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The key against the record's text, over the key's length, as bytes; the
// text ends at a zero byte, as a stored C string would.
int compareKey(std::string_view key, std::string_view record) {
  // Unsigned bytes put accented letters after the ASCII ones. A key that runs out first is a
  // match, so "Beta, Al" equals "Beta, Alpha".
  for (size_t i = 0; i < key.size(); ++i) {
    const int k = static_cast<unsigned char>(key[i]);
    const int r = i < record.size() ? static_cast<unsigned char>(record[i]) : 0;
    if (k != r) return k - r;
    if (r == 0) return 0;
  }
  return 0;
}

std::string lastWord(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // Trailing padding must go first, or the last blank would be followed by an empty word.
  text = trimmed(text);
  const size_t blank = text.rfind(' ');
  return std::string(blank == std::string_view::npos ? text : text.substr(blank + 1));
}

}  // namespace

std::string userListKey(std::string_view name) { return msgbase::surnameFirstKey(name); }

UserListLookup lookupUserList(std::string_view name, std::string_view fileName, std::string& address) {
  address.clear();
  platform::File file = platform::File::open(fileName, platform::FileMode::read);
  if (!file) return UserListLookup::cannotOpen;
  const std::string key = userListKey(name);
  int64_t low = 0;
  // A file of 130 bytes gives 2 records and high = 1; an empty one gives -1 and the loop never
  // runs.
  int64_t high = file.size() / int64_t(kUserListRecordSize) - 1;
  std::array<char, kUserListRecordSize> record{};
  while (low <= high) {
    const int64_t middle = low + (high - low) / 2;
    if (!file.seek(middle * int64_t(kUserListRecordSize)) || !file.readExact(record.data(), record.size()))
      return UserListLookup::notFound;
    const std::string_view text(record.data(), kUserListTextSize);
    const int order = compareKey(key, text);
    // Where several records match, the first one probed wins, not the first in the file.
    if (order == 0) {
      address = lastWord(text);
      return UserListLookup::found;
    }
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return UserListLookup::notFound;
}

}  // namespace reader
