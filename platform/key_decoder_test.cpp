/*
 * Runs byte strings through the terminal decoder and compares the resulting events, written as
 * short words. Most tests pass a table to runCases, which gives each case to decodeAll with no
 * buttons held at its start. The last test calls the decoder directly, because decodeAll answers a
 * request for more bytes by asking again.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Decodes a whole byte string as one read from the terminal, then the quiet
// after it, into short words: "k13" a key code, "x72" an extended key,
// "m8,16:1" a pointer report (pixels, buttons).
std::string decodeAll(std::string_view bytes) {
  unsigned buttons = 0;
  std::string out;
  while (!bytes.empty()) {
    DecodedInput d = decodeTerminalInput(bytes, true, buttons);
    // For "\x1b[1;5" the first call gives 0, as a final byte could still come; this one then
    // consumes all 5 bytes as a refused key, x0.
    if (d.consumed == 0) d = decodeTerminalInput(bytes, false, buttons);
    // Consuming nothing twice would loop forever, and remove_prefix past the end is undefined, so
    // either ends the case with a visible mismatch.
    if (d.consumed == 0 || d.consumed > bytes.size()) return out + " STUCK";
    bytes.remove_prefix(d.consumed);
    if (!d.event) continue;
    if (!out.empty()) out += ' ';
    const InputEvent& e = *d.event;
    if (e.kind == InputEvent::Kind::mouse) {
      out += "m" + std::to_string(e.mouse.x) + "," + std::to_string(e.mouse.y) + ":" +
             std::to_string(e.mouse.buttons);
    } else if (e.code == 0) {
      out += "x" + std::to_string(e.scan);
    } else {
      out += "k" + std::to_string(e.code);
    }
  }
  return out;
}

struct Case {
  const char* name;
  // A std::string, so that a case can contain a NUL byte by giving its length, as Ctrl-@ does.
  std::string bytes;
  const char* events;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.events) << c.name;
}

TEST(KeyDecoder, SingleBytes) {
  runCases({
      {"letters", "aZ", "k97 k90"},
      {"Enter and Ctrl-J differ", "\r\n", "k13 k10"},
      {"flow control and suspend keys arrive", "\x13\x11\x1a\x19\x03", "k19 k17 k26 k25 k3"},
      {"both Backspace bytes are 8", std::string("\x7f\x08"), "k8 k8"},
      {"Ctrl-@", std::string("\0", 1), "x3"},
      {"tab", "\t", "k9"},
  });
}

// "\x1b[1;5D" has number 1, which becomes 0 for a final letter, and modifier 5, whose bits 4
// choose the Ctrl form of Left, 115. The Alt-digit literals are split because a hex escape would
// swallow the digit after it.
TEST(KeyDecoder, ExtendedKeys) {
  runCases({
      {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "x72 x80 x77 x75"},
      {"application-mode arrows", "\x1bOA\x1bOD", "x72 x75"},
      {"home and end, three spellings", "\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       "x71 x79 x71 x79 x71 x79 x71 x79"},
      {"editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "x82 x83 x73 x81"},
      {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "x59 x60 x61 x62"},
      {"F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       "x63 x64 x65 x66 x67 x68 x133 x134"},
      {"Linux console F1 and F5", "\x1b[[A\x1b[[E", "x59 x63"},
      {"Ctrl with arrows and End", "\x1b[1;5D\x1b[1;5C\x1b[1;5F\x1b[1;5H", "x115 x116 x117 x119"},
      {"Ctrl with paging keys", "\x1b[5;5~\x1b[6;5~", "x132 x118"},
      {"Shift, Ctrl, Alt with F1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P\x1bO5P", "x84 x94 x104 x94"},
      {"Shift-arrow is the arrow", "\x1b[1;2A", "x72"},
      {"Shift-Tab", "\x1b[Z", "x15"},
      {"Alt with a letter or a digit", "\x1bh\x1bX\x1b" "1\x1b" "0", "x35 x45 x120 x129"},
  });
}

// The control byte that cuts a sequence is not consumed, so Enter still arrives after x0. The 40
// digits make 42 bytes, over the limit of 32, and are refused without waiting for more.
TEST(KeyDecoder, EscapeAndDamagedSequences) {
  runCases({
      {"Esc alone", "\x1b", "k27"},
      {"Esc Esc", "\x1b\x1b", "k27 k27"},
      {"Esc then a non-letter", "\x1b,", "k27 k44"},
      {"unknown sequence is refused", "\x1b[99~x", "x0 k120"},
      {"unknown private sequence is refused", "\x1b[?1;2c", "x0"},
      {"a control byte cuts a sequence", "\x1b[1\rq", "x0 k13 k113"},
      {"a cut-off sequence at the end", "\x1b[1;5", "x0"},
      {"endless parameters are cut", "\x1b[" + std::string(40, '1'), "x0"},
      {"keypad Enter", "\x1bOM", "k13"},
  });
}

TEST(KeyDecoder, Utf8BecomesCp437) {
  runCases({
      {"accented letters", "\xc3\xa0\xc3\xa8\xc3\xac", "k133 k138 k141"},
      {"box drawing typed or pasted", "\xe2\x94\x8c\xe2\x96\x91", "k218 k176"},
      {"outside the code page", "\xe2\x82\xac\xf0\x9f\x98\x80", "x0 x0"},
      {"broken sequences", "\xc3x\xff\x80", "x0 k120 x0 x0"},
      {"cut at the end", "\xe2\x94", "x0"},
  });
}

// In the drag, right (2) plus left (1) gives 3, motion keeps it, and releasing right leaves 1.
// Classic bytes carry an offset of 32: '!' is 33, so cell 1 and pixel 0, while '#' gives button 3,
// which releases everything.
TEST(KeyDecoder, MouseReportsKeepButtonsFromPressToRelease) {
  runCases({
      {"SGR left click at column 10, row 5", "\x1b[<0;10;5M\x1b[<0;10;5m", "m72,32:1 m72,32:0"},
      {"SGR right button and a drag of the left",
       "\x1b[<2;1;1M\x1b[<0;3;3M\x1b[<32;4;3M\x1b[<2;4;3m\x1b[<0;4;3m",
       "m0,0:2 m16,16:3 m24,16:3 m24,16:1 m24,16:0"},
      {"SGR middle button", "\x1b[<1;80;25M", "m632,192:4"},
      {"SGR wheel is ignored", "\x1b[<64;5;5M\x1b[<65;5;5Ma", "k97"},
      {"classic report press and release", "\x1b[M !!\x1b[M#!!", "m0,0:1 m0,0:0"},
      {"classic report far out", "\x1b[M\"\x70\x39", "m632,192:2"},
  });
}

// "\x1bO" must wait although quiet would make it Alt-O, and "\x1bO5" because the 5 may be a
// modifier.
TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  unsigned buttons = 0;
  for (std::string_view partial : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\x1b[M !", "\xe2\x94",
                                   "\x1b[<0;10", "\x1bO5"}) {
    EXPECT_EQ(decodeTerminalInput(partial, true, buttons).consumed, 0u) << partial;
  }
}

}  // namespace
}  // namespace platform
