#include "reader/outside/export.h"

#include <gtest/gtest.h>

#include <string>

#include "msgbase/testing/test_base.h"
#include "platform/testing/environment_variable.h"
#include "platform/testing/scratch_dir.h"
#include "reader/testing/toolkit_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::appendTestMessage;
using msgbase::testing::TestMessage;

constexpr int kChat = 1;

// Both messages share this header, because the fixture leaves their names, subject and date at the
// defaults of TestMessage.
const std::string kHeader =
    "Area:Italian chat (IT.CHAT)\n"
    "From:Luca Bianchi (2:332/100.7)\n"
    "To  :Mario Rossi (2:332/100.7)\n"
    "Subj:Prova\n"
    "Date:01 Jan 95  10:00:00\n";
const std::string kSeparator = "\n" + std::string(79, '-') + "\n\n";

class ExportTest : public msgbase::testing::SampleBaseTest {
 protected:
  void SetUp() override {
    SampleBaseTest::SetUp();
    TestMessage echo;
    // The 0x8D before "world" is a soft return. It is exported as a line end like the CR before
    // it, which gives the empty line between "Hello" and "world" in the expected texts.
    echo.text =
        "\x01MSGID: 2:332/100.7 1234abcd\r"
        "Hello\r\x8Dworld\r"
        "--- tear\r"
        " * Origin: Test (2:332/100.7)\r"
        "SEEN-BY: 332/100\r"
        "\x01PATH: 332/100\r";
    echo.attributes = msgbase::kAttrPrivate | msgbase::kAttrLocal;
    echo.method = msgbase::kMethodPlain;  // a packed text drops its soft returns
    appendTestMessage(base, kChat, echo);
    TestMessage plain;
    plain.attributes = 0;
    appendTestMessage(base, kChat, plain);
    session.state.currentArea = kChat;
    // The area is made current by hand here, not entered, so the count of the two messages just
    // added must be set too.
    session.state.messageCount = 2;
  }

  // What the export of `message` appends to a file.
  std::string exported(int message, uint8_t options, bool forwardMark) {
    session.state.currentMessage = int16_t(message);
    screen.config.exportOptions = options;
    platform::File out = platform::File::open("export.txt", platform::FileMode::create);
    exportMessage(session, out, forwardMark);
    // The file is closed before it is read back, so the comparison sees everything that was
    // written.
    EXPECT_TRUE(out.close());
    return platform::testing::readHostFile("export.txt");
  }

  testing::ToolkitScreen screen;
  Session session{base, screen.console, screen.config};
};

TEST_F(ExportTest, LayoutFollowsTheOptionsAndTheForwardMark) {
  // The last text line brings one newline of its own; the export adds the two that follow. The
  // PATH kludge is left out together with its line end.
  const std::string body = "Hello\n\nworld\n--- tear\n * Origin: Test (2:332/100.7)\nSEEN-BY: 332/100\n\n\n";
  // Cutting two characters takes off the closing newlines, so that the PATH line can stand between
  // the SEEN-BY line and them.
  const std::string withKludges = "\x01MSGID: 2:332/100.7 1234abcd\n" + body.substr(0, body.size() - 2) +
                                  "\x01PATH: 332/100\n\n\n";
  const std::string status = "Stat:Priv Local \n";
  // A forwarded export shows the kludges even when the options do not ask for them. Each control
  // line is changed by a character or two, so that it no longer reads as one: 0x01 becomes "@" and
  // "---" becomes "-+-".
  const std::string forwarded =
      "@MSGID: 2:332/100.7 1234abcd\nHello\n\nworld\n-+- tear\n * Orixin: Test (2:332/100.7)\n"
      "$EEN-BY: 332/100\n@P#TH: 332/100\n\n\n";
  struct Case {
    uint8_t options;
    bool forward;
    std::string expected;
  } cases[] = {
      {0, false, kHeader + body},
      {kExportSeparator, false, kSeparator + kHeader + body},
      {kExportKludges, false, kHeader + withKludges},
      {kExportStatus, false, kHeader + status + body},
      {kExportSeparator | kExportKludges | kExportStatus, false, kSeparator + kHeader + status + withKludges},
      {0, true, kHeader + forwarded},
      {kExportSeparator | kExportStatus, true, kSeparator + kHeader + status + forwarded},
  };
  for (const Case& c : cases) EXPECT_EQ(exported(0, c.options, c.forward), c.expected) << int(c.options);
}

TEST_F(ExportTest, NoStatusLineWithoutAFlagAndEachExportAppendsABlock) {
  // This message has no attribute set, so asking for the status gives no "Stat:" line at all, not
  // an empty one.
  EXPECT_EQ(exported(1, kExportStatus, false), kHeader + "Ciao\n\n\n");
  screen.config.exportOptions = kExportSeparator;
  session.state.currentMessage = 1;
  platform::File out = platform::File::open("twice.txt", platform::FileMode::append);
  exportMessage(session, out, false);
  exportMessage(session, out, false);
  out.close();
  const std::string block = kSeparator + kHeader + "Ciao\n\n\n";
  EXPECT_EQ(platform::testing::readHostFile("twice.txt"), block + block);
}

// The file is the user's: in the locale's charset. A forward's block goes into
// a body and stays in the base's code page.
TEST_F(ExportTest, TheFileIsInTheLocalesCharset) {
  TestMessage accented;
  accented.subject = "S\x8D";
  accented.text = "Ciao\rcitt\x85 \xDA\xC4\r";
  appendTestMessage(base, kChat, accented);
  struct Case {
    const char* locale;
    bool forward;
    std::string subject, body;
  } cases[] = {
      {"C.UTF-8", false, "S\u00EC", "citt\u00E0 \u250C\u2500"},
      {"C", false, "S\x8D", "citt\x85 \xDA\xC4"},
      {"C.UTF-8", true, "S\x8D", "citt\x85 \xDA\xC4"},
  };
  for (const Case& c : cases) {
    platform::testing::EnvironmentVariable locale("LC_ALL", c.locale);
    const std::string file = exported(2, 0, c.forward);
    EXPECT_NE(file.find("\nSubj:" + c.subject + "\n"), std::string::npos) << c.locale << file;
    EXPECT_NE(file.find("\nCiao\n" + c.body + "\n"), std::string::npos) << c.locale << file;
  }
}

TEST(ExportBodyTest, ControlLinesAreDefusedOnlyWhereTheyStand) {
  // The first text is split after \x8D because the "c" that follows would otherwise be read as a
  // further hex digit of the escape. A PATH line without its leading 0x01 is ordinary text and
  // stays as it is. CR and LF each end a line, so "x", CR, LF, "y" gives an empty line in between.
  struct Case {
    const char* text;
    uint8_t options;
    bool forward;
    const char* expected;
  } cases[] = {
      // A kludge line ends at a CR, a soft CR, an LF or the end of the text.
      {"a\r\x01K1\rb\r\x01K2\x8D" "c\r\x01K3\nd\r\x01K4", 0, false, "a\nb\nc\nd\n"},
      {"a\r\x01K1\rb", kExportKludges, false, "a\n\x01K1\nb"},
      // Only the first tearline and origin are touched; every SEEN-BY and PATH.
      {"--- 1\r--- 2\r * Origin a\r * Origin b\rSEEN-BY: 1\rSEEN-BY: 2\r\x01PATH: 1\r\x01PATH: 2\r", 0, true,
       "-+- 1\n--- 2\n * Orixin a\n * Origin b\n$EEN-BY: 1\n$EEN-BY: 2\n@P#TH: 1\n@P#TH: 2\n"},
      {"PATH: 1\r", 0, true, "PATH: 1\n"},
      {"x\r\ny", 0, false, "x\n\ny"},
  };
  for (const Case& c : cases) EXPECT_EQ(exportBody(c.text, c.options, c.forward), c.expected) << c.text;
}

}  // namespace
}  // namespace reader
