/*
 * Loads a nodelist whole into memory, trying the file as plain text first and handing the path to
 * readFirstMember only when the first byte is not ";". Each failure returns early with ok false
 * and the reason in error.
 */
#include "exchange/nodelist_files.h"

#include "exchange/bundle.h"
#include "platform/dos_file.h"

namespace exchange {

ListFileText readListFile(const std::string& hostPath) {
  ListFileText result;
  platform::File file = platform::File::openHost(hostPath, platform::FileMode::read);
  if (!file) {
    result.error = "it cannot be opened";
    return result;
  }
  const int64_t size = file.size();
  if (size < 0 || uint64_t(size) > kMaxNodelistBytes) {
    result.error = size < 0 ? "it cannot be read" : "it is larger than 64 MB";
    return result;
  }
  std::string bytes(size_t(size), '\0');
  if (!file.readExact(bytes.data(), bytes.size())) {
    result.error = "it cannot be read";
    return result;
  }
  if (!bytes.empty() && bytes.front() == ';') {
    result.ok = true;
    result.plain = true;
    result.text = std::move(bytes);
    return result;
  }
  // An empty file comes here too, having no first byte to test. plain stays false on this path.
  ArchiveMember member = readFirstMember(hostPath, kMaxNodelistBytes);
  if (!member.ok) {
    result.error = member.error;
    return result;
  }
  result.ok = true;
  result.text = std::move(member.bytes);
  return result;
}

}  // namespace exchange
