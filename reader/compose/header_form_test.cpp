/*
 * Drives the form with scripted keys and clicks and checks what it leaves behind: the message, the
 * stored count, the bells, the screen and the origin tables. A script either leads headerForm to
 * its return or, when the screen itself is to be examined, runs out, so that HeadlessScriptEnded
 * breaks off a form still open. The cases of one test share one base, so posted messages add up
 * from case to case.
 */
#include "reader/compose/header_form.h"

#include <gtest/gtest.h>

#include "msgbase/area_table.h"
#include "msgbase/record_append.h"
#include "msgbase/nodelist_index.h"
#include "msgbase/testing/nodelists.h"
#include "platform/keys.h"
#include "reader/compose/compose_test_fixture.h"

namespace reader {
namespace {

using testing::click;
using testing::extendedInput;
using testing::Input;
namespace scan = platform::keys::scan;

class HeaderFormTest : public testing::ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    // An existing body lets Enter post a message without opening the editor first.
    platform::testing::writeHostFile("MsgTmp", "Body\n");
    readArea(0);
  }
  ComposedMessage netmailTo(int area = 0) {
    ComposedMessage m;
    m.area = area;
    m.sender = "Mario Rossi";
    m.recipient = "Luca Bianchi";
    m.subject = "Prova";
    m.destination = {2, 332, 101, 0};
    return m;
  }
  // The whole script is queued before the form starts, as headerForm does not return until the
  // message is posted or abandoned. A script that stops short of that throws.
  int run(ComposedMessage& m, const std::vector<Input>& inputs) {
    queue(inputs);
    return headerForm(session, screens, m);
  }
  uint8_t originOfArea(int area) { return msgbase::areaRecord(base, area).originIndex; }
  std::string origin(int slot) { return base.origins.entries[size_t(slot)].str(); }
};

// Esc brings the question and "y" confirms it, which returns -1. The escape ends at "y", which is
// no hexadecimal digit; before a digit or a letter from A to F the string has to be split, as in
// "\x19" "2:332/999\r".
const Input kAbandon{"\x1by"};

TEST_F(HeaderFormTest, KeysAndClicks) {
  // The defaults repeat netmailTo, so a case names only what its input changes. Designated
  // initialisers must follow the order of these fields.
  struct Expected {
    int result = -1;
    uint16_t attributes = 0;
    std::string sender = "Mario Rossi";
    std::string recipient = "Luca Bianchi";
    std::string subject = "Prova";
    msgbase::NetAddress destination{2, 332, 101, 0};
    int bells = 0;
    int shells = 0;
    std::vector<std::string> edits = {};
  };
  struct Case {
    const char* name;
    // A click on a field gives (row - 1) / 2, so row 8 gives 3, the subject. Flag rows go in pairs
    // from 14: row 17 gives pair 1, hold or kill-sent, and the column decides which; 29 is still
    // left, 30 already right.
    std::vector<Input> inputs;
    // The ten flag keys each turn on one bit, six in 0xFA and four in 0x93. "zW1" and F5 are four
    // refused keys, so four bells. After Esc, Enter takes the default answer, which is no.
    Expected expected;
  } cases[] = {
      {"P toggles private", {{"p"}, kAbandon}, {.attributes = msgbase::kAttrPrivate}},
      {"twice is off again", {{"pP"}, kAbandon}, {}},
      {"every flag key", {{"pchkequrin"}, kAbandon}, {.attributes = 0xFA93}},
      {"flag clicks, left column", {click(5, 14), click(1, 17), click(29, 18), click(2, 21), click(3, 22), kAbandon},
       {.attributes = msgbase::kAttrPrivate | msgbase::kAttrHold | msgbase::kAttrFileAttached |
                      msgbase::kAttrFileUpdateRequest | msgbase::kAttrAuditRequest}},
      {"flag clicks, right column", {click(30, 15), click(45, 16), click(50, 19), click(31, 20), click(79, 22), kAbandon},
       {.attributes = msgbase::kAttrCrash | msgbase::kAttrKillSent | msgbase::kAttrFileRequest |
                      msgbase::kAttrReturnReceiptRequest | msgbase::kAttrIsReturnReceipt}},
      {"F types a new sender", {{"f"}, {"anna verdi\r"}, kAbandon}, {.sender = "Anna Verdi"}},
      {"a click on From, an empty answer keeps it", {click(3, 2), {"\r"}, kAbandon}, {}},
      {"F cancelled keeps it", {{"f"}, {"Anna\x1b"}, kAbandon}, {}},
      {"T with the address typed", {{"t"}, {"anna\r"}, {"2:332/5\r"}, kAbandon},
       {.recipient = "Anna", .destination = {2, 332, 5, 0}}},
      {"a click on To, address left empty", {click(10, 3), {"anna\r"}, {"\r"}, kAbandon}, {.recipient = "Anna"}},
      {"S edits the subject", {{"s"}, {"!\r"}, kAbandon}, {.subject = "Prova!"}},
      {"a click on Subject, emptied and typed", {click(70, 8), {"\x19" "Nuovo\r"}, kAbandon}, {.subject = "Nuovo"}},
      {"B edits the body", {{"b"}, click(40, 12), kAbandon}, {.edits = {"Luca Bianchi", "Luca Bianchi"}}},
      {"J opens a shell", {{"j"}, kAbandon}, {.shells = 1}},
      {"help by key and by click", {{"?  "}, click(75, 25), {"  "}, kAbandon}, {}},
      {"F1 is the help key too", {extendedInput(scan::f1), {"  "}, kAbandon}, {}},
      {"refused keys beep", {{"zW1"}, extendedInput(scan::f5), kAbandon}, {.bells = 4}},
      {"a click on the flags title beeps", {click(40, 13), kAbandon}, {.bells = 1}},
      {"a click left of the buttons beeps", {click(10, 25), kAbandon}, {.bells = 1}},
      {"Esc and Enter keep the form", {{"\x1b\r"}, kAbandon}, {}},
      {"ABORT confirmed", {click(62, 25), {"y"}}, {}},
      {"Enter posts", {{"\r"}}, {.result = 0}},
      {"Space posts", {{" "}}, {.result = 0}},
      {"OK posts", {click(70, 25)}, {.result = 0}},
  };
  // Running total for area 0: the base is not emptied between cases, so an abandoned case must
  // leave the count as it was.
  int posted = 0;
  for (const Case& c : cases) {
    edits.clear();
    shells = 0;
    ComposedMessage m = netmailTo();
    const int before = bells();
    EXPECT_EQ(run(m, c.inputs), c.expected.result) << c.name;
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(m.attributes, c.expected.attributes) << c.name;
    EXPECT_EQ(m.sender, c.expected.sender) << c.name;
    EXPECT_EQ(m.recipient, c.expected.recipient) << c.name;
    EXPECT_EQ(m.subject, c.expected.subject) << c.name;
    EXPECT_EQ(m.destination, c.expected.destination) << c.name;
    EXPECT_EQ(bells() - before, c.expected.bells) << c.name;
    EXPECT_EQ(shells, c.expected.shells) << c.name;
    EXPECT_EQ(edits, c.expected.edits) << c.name;
    if (c.expected.result >= 0) ++posted;
    EXPECT_EQ(count(0), posted) << c.name;
  }
}

TEST_F(HeaderFormTest, TheRecipientIsFoundInTheNodelistAndAnUnlistedAddressIsAskedAbout) {
  // Two sysops share a surname, so "Rossi" opens the pick list, while "p rossi" fits one of them
  // and goes straight to 2:332/505. The zone line gives the 2 and the host line the 332.
  const std::string nodes = msgbase::testing::makeNodelist(
      "Nodelist", 275,
      {"Zone,2,Europe,Somewhere,Zone_Coordinator,000-0-0-0,300,CM", "Host,332,Milano_Net,Milano,Anna_Verdi,-,300",
       ",101,Home,Milano,Luca_Bianchi,-,300", ",504,Dragon_BBS,Milano,Mario_Rossi,-,300",
       ",505,Rossi_Due,Lodi,Paola_Rossi,-,300"});
  ASSERT_TRUE(msgbase::writeNodelistIndex(base, msgbase::parseNodeList(nodes), 275));
  struct Case {
    const char* name;
    // After the name comes the address, where Enter accepts the one found and \x19 empties the
    // line first. The next Enter posts. For 2:332/999 the form then asks: "n" returns to the form,
    // and a second Enter asks again. In the last case Enter takes the default, no.
    std::vector<Input> inputs;
    int result;
    std::string recipient;
    msgbase::NetAddress destination;
  } cases[] = {
      {"one sysop of the name, its first letters typed", {{"t"}, {"\x19" "p rossi\r"}, {"\r"}, {"\r"}}, 0,
       "Paola Rossi", {2, 332, 505, 0}},
      {"several: a pick list", {{"t"}, {"\x19" "Rossi\r"}, extendedInput(scan::down), {"\r"}, {"\r"}, {"\r"}}, 0,
       "Paola Rossi", {2, 332, 505, 0}},
      {"several, none picked", {{"t"}, {"\x19" "Rossi\r"}, {"\x1b"}, {"2:332/101\r"}, {"\r"}}, 0, "Rossi",
       {2, 332, 101, 0}},
      {"an unlisted address asked, no, then yes", {{"t"}, {"Luca Bianchi\r"}, {"\x19" "2:332/999\r"}, {"\r"}, {"n"}, {"\r"}, {"y"}},
       0, "Luca Bianchi", {2, 332, 999, 0}},
      {"an unlisted address, abandoned", {{"t"}, {"Luca Bianchi\r"}, {"\x19" "1:1/1\r"}, {"\r"}, {"\r"}, kAbandon}, -1,
       "Luca Bianchi", {1, 1, 1, 0}},
  };
  int posted = 0;
  for (const Case& c : cases) {
    ComposedMessage m = netmailTo();
    EXPECT_EQ(run(m, c.inputs), c.result) << c.name;
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(m.recipient, c.recipient) << c.name;
    EXPECT_EQ(m.destination, c.destination) << c.name;
    if (c.result >= 0) ++posted;
    EXPECT_EQ(count(0), posted) << c.name;
  }
}

TEST_F(HeaderFormTest, TheFormShowsEveryField) {
  ComposedMessage m = netmailTo(1);
  m.attributes = msgbase::kAttrCrash;
  // With no input the form is drawn and then breaks off at its first wait for a key, leaving the
  // screen to be read.
  EXPECT_THROW(run(m, {}), platform::HeadlessScriptEnded);
  for (const char* shown : {"From   : Mario Rossi", "To     : Luca Bianchi", "Area   : 1:Italian chat (IT.CHAT)",
                            "Subject: Prova", "Origin : **** INSTALLING QUORVEX ****",
                            "Body   : >>>>> Text file MsgTmp", "---- Message flags ----",
                            "Private            :OFF", "Crash              :ON", "is returN receipt  :OFF",
                            "Click on button", "help screens", "ABORT    OK   ?:HELP"})
    EXPECT_TRUE(screenShows(shown)) << shown;

  m = netmailTo(0);
  m.internetAddress = "anna@example.org";
  screen.config.language = 1;
  EXPECT_THROW(run(m, {}), platform::HeadlessScriptEnded);
  for (const char* shown : {"To     : anna@example.org (Luca Bianchi)", "Origin : ---", "---- Flags del messaggio ----",
                            "ANNULL   OK   ?:AIUT", "Clicca sul bottone"})
    EXPECT_TRUE(screenShows(shown)) << shown;
}

TEST_F(HeaderFormTest, AreaChangesSetTheFlagsOfTheArea) {
  struct Case {
    const char* name;
    int from;
    uint16_t attributes;
    uint16_t defaults;
    // Flags set by hand survive a move from echomail into netmail and the defaults are added with
    // OR: 0x0002 and 0x0081 give 0x0083. A move to an area that is not netmail sets 0. Esc chooses
    // no other area, so changeArea returns before it touches the flags.
    std::vector<Input> inputs;
    int area;
    uint16_t expected;
  } cases[] = {
      {"echo to netmail takes the default flags", 1, 0, 0x0081, {{"a"}, extendedInput(scan::up), {"\r"}}, 0, 0x0081},
      {"netmail to echo clears every flag", 0, 0x0093, 0x0081, {{"a"}, extendedInput(scan::down), {"\r"}}, 1, 0},
      {"flags set in echo join the default ones", 1, msgbase::kAttrCrash, 0x0081,
       {{"a"}, extendedInput(scan::up), {"\r"}}, 0, 0x0083},
      {"without default flags they stay", 1, msgbase::kAttrCrash, 0, {{"a"}, extendedInput(scan::up), {"\r"}}, 0,
       msgbase::kAttrCrash},
      {"Esc in the list keeps the area", 0, 0x0001, 0x0081, {{"a"}, {"\x1b"}}, 0, 0x0001},
      {"a click on Area, netmail to a local area", 0, 0x0001, 0x0081,
       {click(1, 5), extendedInput(scan::down), extendedInput(scan::down), extendedInput(scan::down), {"\r"}}, 3, 0},
  };
  for (const Case& c : cases) {
    screen.config.defaultNetmailFlags = c.defaults;
    readArea(c.from);
    ComposedMessage m = netmailTo(c.from);
    m.attributes = c.attributes;
    std::vector<Input> inputs = c.inputs;
    inputs.push_back(kAbandon);
    EXPECT_EQ(run(m, inputs), -1) << c.name;
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(m.area, c.area) << c.name;
    EXPECT_EQ(m.attributes, c.expected) << c.name;
  }
}

TEST_F(HeaderFormTest, AForwardAsksTheAreaThenTheRecipient) {
  ComposedMessage m;
  // Area -1 and an empty recipient make the form ask for both before it is drawn.
  m.area = -1;
  m.destination = {2, 332, 100, 0};
  // Area 0 is offered first; an unknown name, then the address.
  EXPECT_THROW(run(m, {{"\r"}, {"anna\r"}}), platform::HeadlessScriptEnded);
  EXPECT_TRUE(screenShows("Forward message to: Anna>>>>>Not found!"));
  EXPECT_TRUE(screenShows("Address:"));
  // The broken-off run left area 0 and a recipient in m, and with those the form would skip both
  // questions.
  m = {};
  m.destination = {2, 332, 100, 0};
  EXPECT_EQ(run(m, {{"\r"}, {"anna\r"}, {".9\r"}, kAbandon}), -1);
  EXPECT_TRUE(screen.backend.scriptEnded());
  EXPECT_EQ(m.area, 0);
  EXPECT_EQ(m.attributes, 0x0081);
  EXPECT_EQ(m.recipient, "Anna");
  EXPECT_EQ(m.destination, (msgbase::NetAddress{2, 332, 100, 9}));  // from the area being read

  // Esc at the recipient prompt ends the form at once, without the abort question, so no "y"
  // follows.
  ComposedMessage cancelled;
  EXPECT_EQ(run(cancelled, {{"\r"}, {"\x1b"}}), -1);
  EXPECT_TRUE(screen.backend.scriptEnded());
}

TEST_F(HeaderFormTest, AMessageTheBaseRefusesIsToldAndTheFormStays) {
  // Lines of 70 bytes are added until 29990 is reached: 428 make 29960, so the loop stops after
  // 429, at 30030 bytes.
  std::string longBody;
  while (longBody.size() < 29990) longBody += std::string(69, 'x') + "\n";
  msgbase::testing::writeTestArea(base, 2, msgbase::kMaxMessagesPerArea, 1,
                                  [](int) { return msgbase::testing::TestMessage{}; });
  struct Case {
    const char* name;
    int area;
    std::optional<std::string> body;  // none: "MsgTmp" is missing
    const char* told;
  } cases[] = {
      {"a body too long with tearline and origin", 1, longBody, "Text too long for one message"},
      {"an area that numbers no more messages", 2, "Short\n", "This area is full"},
      {"a text file that is gone", 1, std::nullopt, "Cannot read the text file MsgTmp"},
  };
  for (const Case& c : cases) {
    if (c.body)
      platform::testing::writeHostFile("MsgTmp", *c.body);
    else
      platform::removeFile("MsgTmp");
    const int before = count(c.area);
    ComposedMessage m = netmailTo(c.area);
    // Enter posts, the refusal is shown and the script ends while the notice waits for a key, so
    // its text is still on the screen.
    EXPECT_THROW(run(m, {{"\r"}}), platform::HeadlessScriptEnded) << c.name;
    EXPECT_TRUE(screenShows(c.told)) << c.name;
    // After the notice the form is still there: a flag can be set, and the
    // message abandoned.
    EXPECT_EQ(run(m, {{"\r"}, {" "}, {"p"}, kAbandon}), -1) << c.name;
    // Private alone is set: the Space closed the notice and did not reach the form, where it would
    // have posted again.
    EXPECT_EQ(m.attributes, msgbase::kAttrPrivate) << c.name;
    EXPECT_EQ(count(c.area), before) << c.name;
    if (c.body) {
      EXPECT_EQ(messageTextFile(), *c.body) << c.name;
    }
  }
}

TEST_F(HeaderFormTest, AnOriginChangeIsKeptOnlyWhenTheUserSaysSo) {
  // Taken before the first case and compared after each one, so the case that writes must come
  // last; it also leaves area 1 on origin 2.
  const std::string tableOnDisk = platform::testing::readHostFile("msg/BaseDesc.Vyn");
  const std::string originsOnDisk = platform::testing::readHostFile("msg/Origins.Vyn");
  readArea(1);
  struct Case {
    const char* name;
    // The Enter after the selection posts, and the next input answers whether the origin is kept:
    // "n" undoes it, Enter takes yes. Moving to another area undoes it without asking, so that
    // case holds no answer.
    std::vector<Input> inputs;
    int result;
    uint8_t origin;        // of area 1 afterwards
    std::string newSlot;   // origin 2 afterwards
    bool written;          // the tables on disk
    // An origin that is not kept still stands in the message, since settleOrigin runs after the
    // message is stored. Null when nothing is posted.
    const char* postedWith;
  } cases[] = {
      {"an existing origin, not kept", {{"o"}, extendedInput(scan::down), {"\r"}, {"\r"}, {"n"}}, 1, 0, "", false,
       "Be smart, install Quorvex"},
      {"a new origin, not kept", {{"o"}, extendedInput(scan::insert), {"Nuova origine\r"}, {"\r"}, {"n"}}, 1, 0, "",
       false, "Nuova origine"},
      {"abandoned with the message", {{"o"}, extendedInput(scan::down), {"\r"}, kAbandon}, -1, 0, "", false, nullptr},
      {"moved to another area", {{"o"}, extendedInput(scan::down), {"\r"}, {"a"}, extendedInput(scan::down), {"\r"},
                                 {"\r"}}, 2, 0, "", false, "**** INSTALLING QUORVEX ****"},
      {"a new origin, kept", {{"o"}, {"I"}, {"Nuova origine\r"}, {"\r"}, {"\r"}}, 1, 2, "Nuova origine", true,
       "Nuova origine"},
  };
  for (const Case& c : cases) {
    ComposedMessage m = netmailTo(1);
    const int before = count(c.result < 0 ? 1 : c.result);
    EXPECT_EQ(run(m, c.inputs), c.result) << c.name;
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(originOfArea(1), c.origin) << c.name;
    EXPECT_EQ(origin(1), "Be smart, install Quorvex") << c.name;
    // An insertion not kept has to leave slot 2 empty again: undoOriginChange puts back the whole
    // origin table, not just the index of the area.
    EXPECT_EQ(origin(2), c.newSlot) << c.name;
    EXPECT_EQ(platform::testing::readHostFile("msg/BaseDesc.Vyn") != tableOnDisk, c.written) << c.name;
    EXPECT_EQ(platform::testing::readHostFile("msg/Origins.Vyn") != originsOnDisk, c.written) << c.name;
    if (c.postedWith) {
      // Stops here if nothing was stored, as the next check reads the message at index before, the
      // one just added.
      ASSERT_EQ(count(c.result), before + 1) << c.name;
      EXPECT_NE(stored(c.result, before).text.find(std::string(" * Origin: ") + c.postedWith + " ("),
                std::string::npos)
          << c.name;
    }
  }
  EXPECT_FALSE(base.areas.areaDirty);
  // The method is called through this because the local variable hides its name.
  const int bells = this->bells();
  readArea(0);
  ComposedMessage m = netmailTo(0);
  run(m, {{"o"}, kAbandon});  // netmail has no origin line
  EXPECT_EQ(this->bells(), bells + 1);
}

}  // namespace
}  // namespace reader
