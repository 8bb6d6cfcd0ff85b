/*
 * Switches LC_CTYPE briefly to read its codeset name.
 */
#include "platform/locale_charset.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>

namespace platform {

bool localeSpeaksUtf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  // Compared before the next setlocale, which may overwrite the string nl_langinfo returned.
  const bool utf8 = codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

}  // namespace platform
