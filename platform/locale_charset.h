// Whether the user's locale speaks UTF-8: then the command tools show their
// CP437 texts as UTF-8 and take their arguments from it.
#pragma once

namespace platform {

// Asks the locale of the environment, then puts the program back in the "C"
// locale: everything else works on bytes.
bool localeSpeaksUtf8();

}  // namespace platform
