// Packed message texts.
//
// The text file of an area stores each message text (header `method` 10) in a
// packed form made of single bytes:
//
//   0x00            end of the text
//   0x01 to 0x7F    that character
//   0x80, x         the character x + 127 (x from 1 to 128): the characters
//                   0x80 to 0xFF other than 0x8D
//   0x8D            the PC soft line break, stored as it is; it expands to
//                   nothing
//   0x81 to 0xFF    dictionary entry byte - 0x80 (1 to 127, 13 being the
//                   empty soft line break)
//
// The dictionary is fixed (stored messages depend on every entry): FidoNet
// control-line words, common Italian syllables and letter pairs, punctuation
// followed by a blank. The packer is one left-to-right pass taking the longest
// entry the text continues with; entry 127 ("#") is understood but never
// produced. Unpacking the packed form of a text gives the text back without
// its LF and 0x8D bytes, so texts in the base end their lines with CR alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace msgbase {

// The text buffer of every caller, terminator included: an unpacked text has at
// most kTextBufferSize - 1 characters.
constexpr size_t kTextBufferSize = 30000;
constexpr size_t kMaxUnpackedText = kTextBufferSize - 1;

// The dictionary string of entry 1 to 127 (entry 13 is empty); empty for any
// other number.
std::string_view dictionaryEntry(int entry);

// Appends the packed form of `text`, its final 0x00 included, to `out`. The
// text ends at its first zero byte when it has one.
void packText(std::string_view text, std::string& out);
// Writes the packed form of `text`, its final 0x00 included, at the current
// position of `out`. Write errors show on the stream (flush or close fails).
void packText(std::string_view text, platform::File& out);

// Replaces `text` with the unpacked form of `packed` and returns the number of
// packed bytes consumed. Unpacking stops after the 0x00 that ends the text, at
// the end of `packed`, or once kMaxUnpackedText characters are stored (a
// dictionary entry that crosses that limit is cut; soft line breaks and the
// 0x00 right after the last character are still consumed, so a text of exactly
// that size is read whole). Damaged input never yields
// a zero character: an escape whose value would be zero stores nothing, and an
// escape followed by 0x00 or by the end of the input ends the text there.
size_t unpackText(std::span<const uint8_t> packed, std::string& text);
// The same, reading from the current position of `in`, which is left just after
// the last byte consumed. A read error counts as the end of the stream.
std::string unpackText(platform::File& in);

// Writes the unpacked form of `packed` (up to its 0x00 or its end) to `out` for
// export: LF characters are skipped, CR and the soft line break 0x8D are both
// written as `lineEnd`. No length limit applies. False when a write failed.
bool expandToFile(std::span<const uint8_t> packed, char lineEnd, platform::File& out);

}  // namespace msgbase
