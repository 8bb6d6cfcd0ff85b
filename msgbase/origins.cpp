/*
 * Changes, saves and lists a base's origins. Setting one updates the table in memory and saves at
 * once. A save takes the tables' lock, merges with the file and replaces it whole, using a second
 * copy, base.originsAsRead, to tell which entries changed here.
 */
#include "msgbase/origins.h"

#include <array>

#include "msgbase/base.h"
#include "platform/file_replace.h"
#include "msgbase/base_lock.h"
#include "platform/format.h"

namespace msgbase {

std::string originFileName(const Base& base) { return baseFile(base, "Origins.Vyn"); }

void setOrigin(Base& base, int64_t number, std::string_view text) {
  std::string shown(text);
  if (number < 0 || number >= kOriginCount)
    fatalError(base, "", platform::format("%lld is not valid as origin number", (long long)number));
  if (text.size() > kMaxOriginText)
    fatalError(base, "", platform::format("\"%s\" is too long to be an origin", shown.c_str()));
  base.origins.entries[number].assign(text);
  saveOrigins(base);
  std::fprintf(base.out, "Origin#%d set to \"%s\"\n", int(number), shownField(base, text).c_str());
}

namespace {

// Puts the entries this process changed onto the table as the file holds it
// now: another program may have set other origins since it was read.
void mergeWithFile(Base& base, const std::string& name) {
  platform::File file = platform::File::open(name, platform::FileMode::read);
  std::array<uint8_t, kOriginTableSize> bytes;
  // A missing or short file leaves the in-memory table to be written as it stands.
  if (!file || !file.readExact(bytes.data(), bytes.size())) return;
  OriginTable onDisk;
  decodeOriginTable(bytes.data(), onDisk);
  // An entry read as "A" and still "A" takes a "B" now in the file; one set to "C" here stays "C".
  for (int k = 0; k < kOriginCount; ++k)
    if (base.origins.entries[k].bytes == base.originsAsRead.entries[k].bytes)
      base.origins.entries[k] = onDisk.entries[k];
}

}  // namespace

void saveOrigins(Base& base) {
  std::string name = originFileName(base);
  std::string failure = platform::format("I cannot write origin file! please check for %s", name.c_str());
  // Held to the end of the function, or another program's save between merge and replacement could
  // be lost.
  BaseLock lock = valueOrExit(base, lockTables(base));
  mergeWithFile(base, name);
  std::array<uint8_t, kOriginTableSize> bytes;
  encodeOriginTable(base.origins, bytes.data());
  // Taken after the merge, so that at the next save the entries written now count as unchanged.
  base.originsAsRead = base.origins;
  if (!platform::replaceFile(name, bytes)) fatalError(base, failure);
}

void listOrigins(Base& base) {
  std::fprintf(base.out, "Origins:\n");
  for (int k = 0; k < kOriginCount; ++k)
    if (!base.origins.entries[k].empty())
      std::fprintf(base.out, "%3d : %s\n", k, shownField(base, base.origins.entries[k]).c_str());
}

}  // namespace msgbase
