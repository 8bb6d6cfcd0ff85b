// The charset of the user's locale: the command tools show their CP437 texts
// in it and take their arguments from it, and the text files that the user's
// own programs read and write are in it.
#pragma once

#include "platform/charsets.h"

namespace platform {

// From the locale of the environment (LC_ALL, LC_CTYPE, LANG) as
// nl_langinfo(CODESET) names it: Charset::utf8 for UTF-8, Charset::cp437 for
// any other (the C and POSIX locales, a CP437 one). The process's own locale
// is left as it is.
Charset localeCharset();

// localeCharset() == Charset::utf8.
bool localeSpeaksUtf8();

}  // namespace platform
