#include "msgbase/pack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::File;
using platform::FileMode;
using platform::testing::readHostFile;
using platform::testing::ScratchDir;
using platform::testing::writeHostFile;

std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::string packed(std::string_view text) {
  std::string out;
  packText(text, out);
  return out;
}

std::string unpacked(std::string_view packedText, size_t* consumed = nullptr) {
  std::string text;
  size_t used = unpackText(bytesOf(packedText), text);
  if (consumed) *consumed = used;
  return text;
}

// What unpacking the packed form must give back: the text up to its first zero,
// without LF and soft line breaks.
std::string withoutDroppedBytes(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, text.find('\0'))) {
    if (c != '\n' && c != '\x8D') out += c;
  }
  return out;
}

// Greedy longest match over the dictionary, position by position: slow and
// plain, to check the packer's tables against.
std::string referencePack(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && text[i] != '\0';) {
    const auto c = uint8_t(text[i]);
    if (c == '\n') {
      ++i;
      continue;
    }
    int best = 0;
    size_t bestLength = 0;
    for (int e = 1; e <= 126; ++e) {
      std::string_view s = dictionaryEntry(e);
      if (s.size() > bestLength && text.substr(i).starts_with(s)) {
        best = e;
        bestLength = s.size();
      }
    }
    if (best) {
      out += char(0x80 + best);
      i += bestLength;
      continue;
    }
    if (c < 0x80 || c == 0x8D) {
      out += char(c);
    } else {
      out += '\x80';
      out += char(c - 127);
    }
    ++i;
  }
  out += '\0';
  return out;
}

TEST(PackText, Examples) {
  struct Case {
    std::string text;
    std::string packed;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"SEEN-BY: 2:332/1", "\x81" "2:332/1\0"s},  // a colon before a digit matches nothing
      {"che", "\x88\0"s},
      {"cha", "c\xFC\0"s},  // "ch" is no entry: "ha" matches at the "h"
      {"stra", "\x8C" "a\0"s},
      {"sta", "\x92" "a\0"s},  // "st", not "s" and "ta"
      {"ment", "\x86\0"s},
      {"men", "\xCBn\0"s},
      {"\xE9", "\x80\x6A\0"s},
      {"\x80\xFF", "\x80\x01\x80\x80\0"s},
      {"#", "#\0"s},  // entry 127 is never produced
      {"Ciao a tutti, che bella giornata!\r",
       "\x43\x69\x61\xA1\x9E\xEC\xE7\x69\x95\x88\x20\xA7\xC3\x9E\xC0\x6F\x72\xD0\xE8\x21\x0D\x00"s},
      {"\n\n\n", "\0"s},
      {"ch\ne", "che\0"s},  // an LF breaks a match like any other byte
      {"a\x8D" "b", "a\x8D" "b\0"s},
      {"ab\0cd"s, "ab\0"s},  // the text ends at its first zero
      {"", "\0"s},
      {"xxxxxxx PATH: 2:332/1\rMSGID: ", "xxxxxxx\x20\x83" "2:332/1\r\x82\0"s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(packed(c.text), c.packed) << "text: " << c.text;
    EXPECT_EQ(unpacked(c.packed), withoutDroppedBytes(c.text)) << "text: " << c.text;
  }
}

TEST(PackText, DictionaryEntries) {
  const std::pair<int, std::string_view> cases[] = {
      {1, "SEEN-BY: "}, {13, ""},   {20, "  "},   {36, "hi"},   {37, "bb"}, {38, "ba"},
      {42, "bu"},       {43, "cc"}, {79, "nn"},   {115, "zz"},  {120, "zu"}, {121, "=="},
      {123, "' "},      {126, "qu"}, {127, "#"},  {0, ""},      {128, ""},
  };
  for (auto [entry, text] : cases) EXPECT_EQ(dictionaryEntry(entry), text) << "entry " << entry;
  EXPECT_EQ(unpacked("\xFF\x8D\xA5\0"), "#bb");
}

TEST(PackText, RandomTextsRoundTripAndMatchGreedyPacking) {
  std::mt19937 random(1234);
  // Fragments that start, continue or almost continue dictionary entries.
  const std::vector<std::string> fragments = {
      "SEEN-BY: ", "SEEN-BY", "MSGID: ", "PATH:", "zion", "ment", "men", "---", "--", "che", "chi",
      "ch",        "gh",      "str",     "st",    "a'",   "' ",   "  ",  ". ",  "..", ":-",  "qu",
      "ha",        "\r",      "\n",      "\x8D",  "\xE9", "\x80", "\xFF", "#",  "zz", "e ",  "ti"};
  std::uniform_int_distribution<int> length(0, 120);
  std::uniform_int_distribution<int> anyByte(1, 255);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      if (random() % 2) {
        text += char(anyByte(random));
      } else {
        text += fragments[random() % fragments.size()];
      }
    }
    const std::string p = packed(text);
    ASSERT_EQ(p, referencePack(text)) << "round " << round;
    size_t consumed = 0;
    ASSERT_EQ(unpacked(p, &consumed), withoutDroppedBytes(text)) << "round " << round;
    ASSERT_EQ(consumed, p.size());
  }
}

TEST(UnpackText, StopsAndDamagedInput) {
  using namespace std::string_literals;
  struct Case {
    std::string packed;
    std::string text;
    size_t consumed;
  };
  const Case cases[] = {
      {"ab\0cd"s, "ab", 3},
      {"ab", "ab", 2},                      // the end of the input ends the text
      {"a\x80", "a", 2},                    // an escape with nothing after it
      {"a\x80\0b\0"s, "a", 3},              // the terminator is never an escaped character
      {"a\x80\x81" "b\0"s, "ab", 5},        // an escape worth zero stores nothing
      {"a\x80\xC1\0"s, "a@", 4},            // other damaged escapes wrap
      {"\x88\x8D\x81\0"s, "cheSEEN-BY: ", 4},
  };
  for (const Case& c : cases) {
    size_t consumed = 0;
    EXPECT_EQ(unpacked(c.packed, &consumed), c.text) << "packed: " << c.packed;
    EXPECT_EQ(consumed, c.consumed) << "packed: " << c.packed;
  }
}

// Byte by byte, as the format reads, with no length limit: to check the
// unpacker's fast paths against.
std::string referenceUnpack(std::string_view packedText, size_t& consumed) {
  std::string text;
  size_t i = 0;
  while (i < packedText.size()) {
    const auto b = uint8_t(packedText[i++]);
    if (b == 0) break;
    if (b < 0x80) {
      text += char(b);
    } else if (b > 0x80) {
      text += dictionaryEntry(b - 0x80);
    } else if (i < packedText.size() && packedText[i] != 0) {
      const auto c = uint8_t(uint8_t(packedText[i++]) + 127);
      if (c != 0) text += char(c);
    }
  }
  consumed = i;
  return text;
}

// Short stretches (the start of a text) and long ones are unpacked by
// different loops: every length up to well past the switch between them, cut
// anywhere in runs of plain characters, escapes (sound, doubled, worth zero,
// before a zero, last), soft line breaks and the long entry, must read as the
// format says.
TEST(UnpackText, EveryLengthReadsAsTheFormatSays) {
  const std::string pieces[] = {"\x01MSGID: 2:332/100 ", "abcdefgh", "x", "\x82", "\x80\x06", "\x80\x80",
                                "\x80\x81", "\x8D", "\x81", "\r", "\xC4\x95", "\x80", std::string("\x80\0", 2)};
  for (const bool zeros : {false, true}) {
    uint32_t state = zeros ? 7 : 3;
    std::string stream;
    while (stream.size() < 700) {
      state = state * 1103515245u + 12345u;
      const uint32_t pick = (state >> 16) % (std::size(pieces) + (zeros ? 1 : 0));
      stream += pick < std::size(pieces) ? pieces[pick] : std::string(1, '\0');
    }
    // From every start among the first bytes, so that each zero ends a text.
    for (size_t start = 0; start < 64; ++start)
      for (size_t length = 0; start + length <= stream.size(); ++length) {
        const std::string_view cut = std::string_view(stream).substr(start, length);
        size_t consumed = 0, expectedConsumed = 0;
        const std::string text = unpacked(cut, &consumed);
        ASSERT_EQ(text, referenceUnpack(cut, expectedConsumed)) << zeros << " " << start << " " << length;
        ASSERT_EQ(consumed, expectedConsumed) << zeros << " " << start << " " << length;
      }
  }
}

TEST(UnpackText, TextBufferLimit) {
  // 4000 times "SEEN-BY: ": the entry that crosses the limit is cut.
  const std::string seenBy(4000, '\x81');
  size_t consumed = 0;
  std::string text = unpacked(seenBy, &consumed);
  ASSERT_EQ(text.size(), kMaxUnpackedText);
  EXPECT_EQ(consumed, kMaxUnpackedText / 9 + 1);
  EXPECT_EQ(text.substr(text.size() - 11), "SEEN-BY: SE");

  // Plain characters: stops once the buffer is full.
  const std::string longText(kTextBufferSize + 10, 'x');
  text = unpacked(packed(longText), &consumed);
  EXPECT_EQ(text, longText.substr(0, kMaxUnpackedText));
  EXPECT_EQ(consumed, kMaxUnpackedText);

  // A text of exactly the buffer's size is read whole, up to its terminator.
  const std::string fullText = std::string(kMaxUnpackedText, 'x') + "\x8D";
  const std::string fullPacked = packed(fullText);
  EXPECT_EQ(unpacked(fullPacked + "more", &consumed), withoutDroppedBytes(fullText));
  EXPECT_EQ(consumed, fullPacked.size());
}

TEST(PackTextStream, WritesAtPositionAndReadsBack) {
  ScratchDir scratch;
  // An escape that straddles the reader's block boundary, a long text, and a
  // second text right behind it.
  const std::string first = std::string(8191, 'x') + "\xE9 bella giornata\r";
  const std::string second = "Ciao a tutti\r";
  {
    File f = File::open("MPKT0000.VYN", FileMode::createUpdate);
    ASSERT_TRUE(f.write("HDR", 3));
    packText(first, f);
    packText(second, f);
  }
  EXPECT_EQ(readHostFile("MPKT0000.VYN"), "HDR" + packed(first) + packed(second));

  File f = File::open("MPKT0000.VYN", FileMode::read);
  ASSERT_TRUE(f.seek(3));
  EXPECT_EQ(unpackText(f), first);
  EXPECT_EQ(f.tell(), int64_t(3 + packed(first).size()));
  EXPECT_EQ(unpackText(f), second);
  EXPECT_EQ(f.getByte(), -1);
  EXPECT_EQ(unpackText(f), "");  // at the end of the file
}

// Long texts full of escapes, read from memory and from a file in blocks of
// 8192 bytes: an escape falls against the end of a block and of every step of
// the expansion somewhere, and each read gives the text back and stops after
// its terminator.
TEST(PackTextStream, LongTextsWithEscapesReadBackFromMemoryAndFromAFile) {
  ScratchDir scratch;
  std::mt19937 random(77);
  const std::vector<std::string> fragments = {"ciao ", "citt\x85", "\xE9", "perch\x82 ", "SEEN-BY: ", "\xFF",
                                              "\x80", "x", "\r", "gi\x85 ", "zz"};
  std::uniform_int_distribution<int> length(500, 6000);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string text;
    for (int n = length(random); n > 0; --n) text += fragments[random() % fragments.size()];
    text.resize(std::min(text.size(), kMaxUnpackedText));
    const std::string p = packed(text);
    size_t consumed = 0;
    ASSERT_EQ(unpacked(p, &consumed), text);
    ASSERT_EQ(consumed, p.size());
    writeHostFile("text.vyn", "HDR" + p + "next");
    File f = File::open("TEXT.VYN", FileMode::read);
    ASSERT_TRUE(f.seek(3));
    ASSERT_EQ(unpackText(f), text);
    ASSERT_EQ(f.tell(), int64_t(3 + p.size()));
  }
}

TEST(PackTextStream, StopsAtEndOfFileAndAtLimit) {
  ScratchDir scratch;
  writeHostFile("cut.vyn", "Ciao\x88");  // no terminator
  {
    File f = File::open("CUT.VYN", FileMode::read);
    EXPECT_EQ(unpackText(f), "Ciaoche");
    EXPECT_EQ(f.tell(), 5);
  }
  writeHostFile("long.vyn", std::string(4000, '\x81') + "tail");
  {
    File f = File::open("LONG.VYN", FileMode::read);
    EXPECT_EQ(unpackText(f).size(), kMaxUnpackedText);
    EXPECT_EQ(f.tell(), int64_t(kMaxUnpackedText / 9 + 1));
  }
  // The buffer fills on the last byte of the reader's third block; the soft
  // line break and the terminator that end the text come in the fourth:
  // 678 x 9 + 23897 = 29999 characters in 678 + 1 + 23897 = 24576 bytes.
  const std::string full = std::string(678, '\x81') + "\x8D" + std::string(23897, 'x');
  ASSERT_EQ(full.size(), 3u * 8192);
  writeHostFile("full.vyn", full + std::string("\x8D\0next", 6));
  File f = File::open("FULL.VYN", FileMode::read);
  EXPECT_EQ(unpackText(f).size(), kMaxUnpackedText);
  EXPECT_EQ(f.tell(), int64_t(full.size() + 2));
}

TEST(ExpandToFile, LineEnds) {
  ScratchDir scratch;
  using namespace std::string_literals;
  const std::string packedText = "ab\r\ncd\x8D" "e\x80\x6A\x88\r\0after"s;
  for (char lineEnd : {'\n', '\r'}) {
    {
      File f = File::open("EXPORT.TXT", FileMode::create);
      ASSERT_TRUE(expandToFile(bytesOf(packedText), lineEnd, f));
    }
    const std::string end(1, lineEnd);
    EXPECT_EQ(readHostFile("EXPORT.TXT"), "ab" + end + "cd" + end + "e\xE9" "che" + end);
  }
}

}  // namespace
}  // namespace msgbase
