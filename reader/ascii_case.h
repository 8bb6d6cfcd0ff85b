// Upper case as the DOS programs' C library made it: ASCII letters only, so the
// accented letters of the code page stay as typed.
#pragma once

namespace reader {

constexpr int upperAscii(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

}  // namespace reader
