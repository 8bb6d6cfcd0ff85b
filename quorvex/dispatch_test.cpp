/*
 * Checks the two ends of a command line: how a word finds its command or is refused, and how text
 * is converted on its way in and out. The dispatch tests run against a default-constructed base,
 * and the conversion tests call commandWord and terminalText directly with tables of bytes.
 */
#include <gtest/gtest.h>

#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "quorvex/command.h"
#include "quorvex/terminal_text.h"

namespace quorvex {
namespace {

TEST(Dispatch, WordsAreFoundWithoutRegardToCaseAndRefusedOtherwise) {
  EXPECT_NE(findCommand("MANUAL"), nullptr);
  EXPECT_EQ(findCommand("MANUAL"), findCommand("manual"));
  EXPECT_EQ(findCommand("manuals"), nullptr);

  msgbase::Base base;
  // Turns the exception that ends a refused command into a pair of exit code and message; a
  // command that returns normally gives 0 and no text.
  auto refusal = [&](const Arguments& words) -> std::pair<int, std::string> {
    try {
      runCommandLine(base, words);
    } catch (const platform::ProgramExit& exit) {
      return {exit.exitCode(), exit.errorText()};
    }
    return {0, ""};
  };
  EXPECT_EQ(refusal({}).first, 1);
  EXPECT_EQ(refusal({"frobnicate"}),
            std::make_pair(1, std::string("quorvex: unknown command \"frobnicate\"; \"quorvex manual\" lists the commands\n")));
  EXPECT_EQ(refusal({"manual", "extra"}), std::make_pair(1, std::string("usage: quorvex manual \n")));
}

TEST(Dispatch, ManualNamesEveryCommand) {
  msgbase::testing::CapturedStream out;
  msgbase::Base base;
  base.out = out.stream();
  EXPECT_EQ(runCommandLine(base, {"Manual"}), 0);
  std::string manual = out.text();
  for (const Command& command : commandTable()) {
    EXPECT_NE(manual.find(std::string("\n  ") + command.word + " " + command.synopsis + "\n"), std::string::npos)
        << command.word;
  }
  // Measures each line without its line end, so 80 characters still pass and 81 fail.
  for (size_t start = 0, end; (end = manual.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << manual.substr(start, end - start);
}

TEST(TerminalText, Utf8ArgumentsBecomeCp437) {
  // An out of nullopt means the argument is refused, not changed.
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"perch\xC3\xA9 cos\xC3\xAC", "perch\x82 cos\x8D"},        // accented letters
      {"\xE2\x94\x8C\xE2\x94\x80", "\xDA\xC4"},                  // box drawing
      {"caf\x82", "caf\x82"},                                    // CP437 already: not UTF-8
      {"\xC3", "\xC3"},                                          // a cut sequence stays a byte
      {"snowman \xE2\x98\x83", std::nullopt},                    // not in the code page
  };
  for (const Case& c : cases) EXPECT_EQ(commandWord(c.in, platform::Charset::utf8), c.out) << c.in;
  // In a code page 437 locale the same three bytes are three valid characters, so they pass
  // unchanged where the UTF-8 locale refuses them.
  EXPECT_EQ(commandWord("snowman \xE2\x98\x83", platform::Charset::cp437), "snowman \xE2\x98\x83");
}

TEST(TerminalText, TextsFromTheBaseReachTheTerminalAsGlyphsOnly) {
  struct Case {
    std::string cp437;
    std::string utf8;
    std::string ascii;
  } cases[] = {
      {"Area 1\n\a", "Area 1\n\a", "Area 1\n\a"},                          // the program's own line end and bell
      {"\x1B]0;owned\x07", "\xE2\x86\x90]0;owned\a", "?]0;owned\a"},       // OSC title: ESC shown as a glyph
      {"\x1B[2J\x9B" "31m", "\xE2\x86\x90[2J\xC2\xA2" "31m", "?[2J?31m"},  // CSI, and C1 CSI (CP437 cent sign)
      {"a\rb\x7F\x01", "a\xE2\x99\xAA" "b\xE2\x8C\x82\xE2\x98\xBA", "a?b??"},  // CR, DEL, 0x01
      {"perch\x82", "perch\xC3\xA9", "perch?"},
  };
  // An escape before "[" or "]" is no mark, so it is drawn as a glyph and the rest stays plain
  // text. Without UTF-8, a byte whose glyph is not ASCII shows as "?".
  for (const Case& c : cases) {
    EXPECT_EQ(terminalText(c.cp437, true), c.utf8) << c.cp437;
    EXPECT_EQ(terminalText(c.cp437, false), c.ascii) << c.cp437;
  }
}

}  // namespace
}  // namespace quorvex
