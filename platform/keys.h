// DOS key codes. A key arrives as its character code, or as 0 followed by one
// of these scan codes for an extended key.
#pragma once

#include <cstdint>

namespace platform::keys {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t ctrlEnter = 10;  // Ctrl-J, distinct from Enter
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t ctrlBackspace = 127;

// Scan codes of extended keys.
namespace scan {
constexpr std::uint8_t shiftTab = 15;
constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr std::uint8_t f2 = 60;
constexpr std::uint8_t f3 = 61;
constexpr std::uint8_t f4 = 62;
constexpr std::uint8_t f5 = 63;
constexpr std::uint8_t f6 = 64;
constexpr std::uint8_t f7 = 65;
constexpr std::uint8_t f8 = 66;
constexpr std::uint8_t f9 = 67;
constexpr std::uint8_t f10 = 68;
constexpr std::uint8_t home = 71;
constexpr std::uint8_t up = 72;
constexpr std::uint8_t pageUp = 73;
constexpr std::uint8_t left = 75;
constexpr std::uint8_t right = 77;
constexpr std::uint8_t end = 79;
constexpr std::uint8_t down = 80;
constexpr std::uint8_t pageDown = 81;
constexpr std::uint8_t insert = 82;
constexpr std::uint8_t del = 83;
constexpr std::uint8_t shiftF1 = 84;   // to Shift-F10 93
constexpr std::uint8_t ctrlF1 = 94;    // to Ctrl-F10 103
constexpr std::uint8_t altF1 = 104;    // to Alt-F10 113
constexpr std::uint8_t ctrlLeft = 115;
constexpr std::uint8_t ctrlRight = 116;
constexpr std::uint8_t ctrlEnd = 117;
constexpr std::uint8_t ctrlPageDown = 118;
constexpr std::uint8_t ctrlHome = 119;
constexpr std::uint8_t alt1 = 120;     // Alt-1 to Alt-9, Alt-0 are 120 to 129
constexpr std::uint8_t ctrlPageUp = 132;
constexpr std::uint8_t f11 = 133;
constexpr std::uint8_t f12 = 134;
// A key the terminal sent that has no DOS form (an unknown sequence, a typed
// character outside the code page): screens refuse it like any unknown key.
constexpr std::uint8_t none = 0;
}  // namespace scan

// The scan code of Alt with a letter ('a' to 'z' in either case), 0 for others.
std::uint8_t altLetterScan(char letter);

}  // namespace platform::keys
