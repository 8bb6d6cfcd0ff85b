/*
 * Reads the codeset through a temporary locale object, leaving the global locale alone, and
 * reduces it to two charsets.
 */
#include "platform/locale_charset.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace platform {

Charset localeCharset() {
  locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (locale == locale_t(0)) return Charset::cp437;
  const char* codeset = ::nl_langinfo_l(CODESET, locale);
  // Compared before freelocale(), which may invalidate the string.
  const bool utf8 = codeset && (::strcasecmp(codeset, "UTF-8") == 0 || ::strcasecmp(codeset, "UTF8") == 0);
  ::freelocale(locale);
  return utf8 ? Charset::utf8 : Charset::cp437;
}

bool localeSpeaksUtf8() { return localeCharset() == Charset::utf8; }

}  // namespace platform
