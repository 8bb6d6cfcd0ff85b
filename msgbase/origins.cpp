#include "msgbase/origins.h"

#include <array>

#include "msgbase/base.h"
#include "platform/file_replace.h"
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
  std::fprintf(base.out, "Origin#%d set to \"%s\"\n", int(number), shown.c_str());
}

void saveOrigins(Base& base) {
  std::string name = originFileName(base);
  std::string failure = platform::format("I cannot write origin file! please check for %s", name.c_str());
  std::array<uint8_t, kOriginTableSize> bytes;
  encodeOriginTable(base.origins, bytes.data());
  if (!platform::replaceFile(name, bytes)) fatalError(base, failure);
}

void listOrigins(Base& base) {
  std::fprintf(base.out, "Origins:\n");
  for (int k = 0; k < kOriginCount; ++k)
    if (!base.origins.entries[k].empty())
      std::fprintf(base.out, "%3d : %s\n", k, base.origins.entries[k].str().c_str());
}

}  // namespace msgbase
