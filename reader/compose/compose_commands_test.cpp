#include "reader/compose/compose_commands.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "reader/compose/compose_test_fixture.h"

namespace reader {
namespace {

using msgbase::testing::TestMessage;
using testing::extendedInput;

// Compared to the second, so the clock the tests run under has to stand at this moment.
constexpr const char* kDateNow = "07 Mar 94  14:03:59";
// Ends the text of echomail written here; the netmail texts below carry no origin line.
constexpr const char* kOurOrigin = " * Origin: **** INSTALLING QUORVEX **** (2:332/100.7@fidonet)\r";

class ComposeCommandTest : public testing::ComposeTest {
 protected:
  // Holds a control line, plain lines, an empty line, a tearline and an origin line, so one reply
  // shows how each kind is quoted. The sender and the subject are the defaults of TestMessage.
  TestMessage echoMessage() {
    TestMessage m;
    m.text = "\x01MSGID: 2:332/101 1a2b3c4d\rCiao Mario,\rcome stai?\r\r--- Demo\r * Origin: La BBS (2:332/101)\r";
    return m;
  }
  // Netmail from 2:332/101.3 to the point, as the mail processor tosses it.
  TestMessage netmailMessage() {
    TestMessage m;
    // INTL names the addressee first and then the sender, and FMPT adds the sender's point, giving
    // 2:332/101.3. The literal is cut after \x01 because F is a hex digit: in one piece, \x01F
    // would be read as a single character.
    m.text = "\x01INTL 2:332/100 2:332/101\r\x01" "FMPT 3\r\x01MSGID: 2:332/101.3 99\rHi\r";
    return m;
  }
};

TEST_F(ComposeCommandTest, ReplyInEchomailIsStoredQuotedWithTearlineAndOrigin) {
  addMessage(1, echoMessage());
  readArea(1, 0);
  typedInEditor = "Bene, grazie.\n";
  queue({{"\r"}});
  composeMessage(session, screens, ComposeKind::reply);

  // The editor was opened once, titled with the name of the person answered.
  EXPECT_EQ(edits, std::vector<std::string>{"Luca Bianchi"});
  ASSERT_EQ(count(1), 2);
  EXPECT_EQ(session.state.messageCount, 2);
  const msgbase::FetchedMessage m = stored(1, 1);
  EXPECT_EQ(m.fromName, "Mario Rossi");
  EXPECT_EQ(m.toName, "Luca Bianchi");
  EXPECT_EQ(m.subject, "Prova");
  EXPECT_EQ(m.date, kDateNow);
  // Echomail gets none of the default netmail flags.
  EXPECT_EQ(m.attributes, msgbase::kAttrLocal);
  // The REPLY line repeats the MSGID of the answered message. In the quote the control byte shows
  // as "@" and the empty line gets no "LB> " prefix. The typed text comes after the "### Vellumor"
  // line, as the editor appends to the prepared body.
  EXPECT_EQ(m.text, std::string("\x01REPLY: 2:332/101 1a2b3c4d\r"
                                "You, Luca Bianchi, on 01 Jan 95  10:00:00 wrote:\r"
                                "LB> @MSGID: 2:332/101 1a2b3c4d\r"
                                "LB> Ciao Mario,\r"
                                "LB> come stai?\r"
                                "\r"
                                "LB> --- Demo\r"
                                "LB>  * Origin: La BBS (2:332/101)\r"
                                "### Vellumor 1.05\r"
                                "Bene, grazie.\r"
                                "\r"
                                "--- Quorvex 1.03\r") +
                        kOurOrigin);
}

// A reply is linked with the message it answers both ways; a later reply
// links to it too, leaving the first answer as its next reply.
TEST_F(ComposeCommandTest, ReplyIsLinkedBothWaysWithTheMessageItAnswers) {
  // Puts the answered message at number 1, since a link of 0 also stands in a message without
  // links.
  addMessage(1, TestMessage{});
  addMessage(1, echoMessage());
  // `reply` is the number the new message should get: 2, then 3.
  for (int reply = 2; reply <= 3; ++reply) {
    readArea(1, 1);
    typedInEditor = "Bene, grazie.\n";
    queue({{"\r"}});
    composeMessage(session, screens, ComposeKind::reply);
    ASSERT_EQ(count(1), reply + 1);
    EXPECT_EQ(stored(1, reply).replyTo, 1);
    // Still 2 after the second round: message 3 points back to 1 but does not take over its link.
    EXPECT_EQ(stored(1, 1).nextReply, 2);
  }
  // The message next to the answered one is left unlinked.
  EXPECT_EQ(stored(1, 0).nextReply, 0);
}

TEST_F(ComposeCommandTest, ReplyWithTheReaderTearlineAndNoReplyLine) {
  addMessage(1, echoMessage());
  readArea(1, 0);
  // Style 0 drops the "### Vellumor" line and makes the closing tearline the reader's own. The two
  // settings after it remove the quoted MSGID and the REPLY line.
  screen.config.tearlineStyle = 0;
  screen.config.quoteKludges = 0;
  base.node.removeFlags = msgbase::kNoReplyKludge;
  queue({{"\r"}});
  composeMessage(session, screens, ComposeKind::reply);
  EXPECT_EQ(stored(1, 1).text, std::string("You, Luca Bianchi, on 01 Jan 95  10:00:00 wrote:\r"
                                           "\r"
                                           "LB> Ciao Mario,\r"
                                           "LB> come stai?\r"
                                           "\r"
                                           "LB> --- Demo\r"
                                           "LB>  * Origin: La BBS (2:332/101)\r"
                                           "\r"
                                           "--- Vellumor 1.05\r") +
                                   kOurOrigin);
}

TEST_F(ComposeCommandTest, ReplyTakesThePersonalQuoteFromTheKeptConfigFile) {
  PersonalQuote quote;
  // In small letters on purpose: the sender is "Luca Bianchi", so the match must not depend on
  // case.
  quote.personName.assign("luca bianchi");
  quote.preamble.assign("Caro %2:");
  quote.quoteString.assign("%2>>");
  const ReaderConfigBytes record = encodeReaderConfig(screen.config);
  const PersonalQuoteBytes quoteBytes = encodePersonalQuote(quote);
  // The personal quotes follow the main record in the same file, and the file must be complete
  // before the session opens it.
  platform::testing::writeHostFile("Vellumor.Cfg", std::string(record.begin(), record.end()) +
                                                       std::string(quoteBytes.begin(), quoteBytes.end()));
  session.configFile = platform::File::open("Vellumor.Cfg", platform::FileMode::read);
  addMessage(1, echoMessage());
  readArea(1, 0);
  // With the edit not saved, "MsgTmp" still holds just what the reply prepared, and the test can
  // read it back.
  saveEdits = false;
  composeMessage(session, screens, ComposeKind::reply);
  const std::string body = messageTextFile();
  // "%2" stands for the first name, in the preamble as in the quote string. The text file ends its
  // lines with CR LF, while stored text has CR alone.
  EXPECT_TRUE(body.starts_with("\x01REPLY: 2:332/101 1a2b3c4d\r\nCaro Luca:\r\nLuca>> @MSGID: 2:332/101 1a2b3c4d\r\n"
                               "Luca>> Ciao Mario,\r\n")) << body;
  EXPECT_EQ(count(1), 1);  // not saved in the editor: nothing posted
}

TEST_F(ComposeCommandTest, ReplyInNetmailGoesToTheSenderWithTheNetmailFlags) {
  // addMessage copies only net and node into the header, so zone 2 and point 3 must come from the
  // INTL and FMPT lines of the text.
  addMessage(0, netmailMessage(), {0, 332, 101, 0}, {0, 332, 100, 0});
  readArea(0, 0);
  // No key is queued: the form is drawn, waits and throws, leaving its fields on the screen for
  // the checks below.
  EXPECT_THROW(composeMessage(session, screens, ComposeKind::reply), platform::HeadlessScriptEnded);
  EXPECT_TRUE(screenShows("To     : Luca Bianchi (2:332/101.3)"));
  EXPECT_TRUE(screenShows("Private            :ON"));
  EXPECT_TRUE(screenShows("Kill sent          :ON"));
  EXPECT_TRUE(screenShows("Crash              :OFF"));

  // The stopped run stored nothing, so the command can be given again; Enter posts.
  queue({{"\r"}});
  composeMessage(session, screens, ComposeKind::reply);
  ASSERT_EQ(count(0), 2);
  const msgbase::FetchedMessage m = stored(0, 1);
  EXPECT_EQ(m.attributes, msgbase::kAttrLocal | msgbase::kAttrPrivate | msgbase::kAttrKillSent);
  EXPECT_EQ(m.toAddress.address, (msgbase::NetAddress{2, 332, 101, 3}));
  // TOPT carries the point of the person answered and FMPT our own, 7. The INTL and FMPT lines of
  // the original are quoted like other text and do not act as control lines of the reply.
  EXPECT_EQ(m.text, "\x01TOPT 3\r\x01" "FMPT 7\r\x01REPLY: 2:332/101.3 99\r"
                    "You, Luca Bianchi, on 01 Jan 95  10:00:00 wrote:\r"
                    "LB> @INTL 2:332/100 2:332/101\r"
                    "LB> @FMPT 3\r"
                    "LB> @MSGID: 2:332/101.3 99\r"
                    "LB> Hi\r"
                    "### Vellumor 1.05\r"
                    "\r");
}

TEST_F(ComposeCommandTest, NewNetmailTakesItsAddressFromTheUserList) {
  // The name, surname first, is padded with blanks to 51 characters (13 + 38), and the address
  // starts right after it.
  platform::testing::writeHostFile("FIDOUSER.LST", "Bianchi, Luca" + std::string(38, ' ') + "2:332/101\r\n");
  screen.config.userList1.assign("FIDOUSER.LST");
  screen.config.newMessageTemplate.assign("Hello %1,%9%9");
  readArea(0);
  typedInEditor = "Testo.\n";
  // The name, Enter to take the address found, the subject, and Enter to post.
  queue({{"luca bianchi\r"}, {"\r"}, {"Ciao\r"}, {"\r"}});
  composeMessage(session, screens, ComposeKind::newMessage);

  EXPECT_EQ(edits, std::vector<std::string>{"Luca Bianchi"});
  ASSERT_EQ(count(0), 1);
  EXPECT_EQ(session.state.messageCount, 1);
  const msgbase::FetchedMessage m = stored(0, 0);
  EXPECT_EQ(m.toName, "Luca Bianchi");
  EXPECT_EQ(m.subject, "Ciao");
  EXPECT_EQ(m.toAddress.address, (msgbase::NetAddress{2, 332, 101, 0}));
  EXPECT_EQ(m.attributes, msgbase::kAttrLocal | msgbase::kAttrPrivate | msgbase::kAttrKillSent);
  // The two %9 of the template became line ends, and the typed text follows them. There is no TOPT
  // line, as the address found has point 0.
  EXPECT_EQ(m.text, "\x01" "FMPT 7\rHello Luca Bianchi,\r\rTesto.\r\r");
}

TEST_F(ComposeCommandTest, NewMessageStopsWithoutWritingWhenCancelledOrNotSaved) {
  readArea(1);
  platform::testing::writeHostFile("MsgTmp", "keep me");
  // Each case stops one step later than the one before; `edits` lists the titles the editor should
  // have been opened with by then.
  struct Case {
    const char* name;
    std::vector<testing::Input> typed;
    bool saved;
    std::vector<std::string> edits;
  } cases[] = {
      {"Esc at the recipient", {{"\x1b"}}, true, {}},
      {"Esc at the subject", {{"Anna\r"}, {"\x1b"}}, true, {}},
      {"the editor not saved", {{"Anna\r"}, {"Saluti\r"}}, false, {"Anna"}},
  };
  for (const auto& c : cases) {
    // The fixture gathers titles over the whole test, so those of the case before must go.
    edits.clear();
    saveEdits = c.saved;
    queue(c.typed);
    composeMessage(session, screens, ComposeKind::newMessage);
    // All keys were used, and since nothing was thrown, no further one was asked for.
    EXPECT_TRUE(screen.backend.scriptEnded()) << c.name;
    EXPECT_EQ(edits, c.edits) << c.name;
    EXPECT_EQ(count(1), 0) << c.name;
  }
  EXPECT_EQ(session.state.messageCount, 0);
}

TEST_F(ComposeCommandTest, ForwardToNetmailAsksTheRecipientAndMayDeleteTheOriginal) {
  addMessage(1, echoMessage());
  readArea(1, 0);
  // Area 0 first; a recipient and an address; post; do not leave the original.
  queue({{"\r"}, {"anna verdi\r"}, {"2:332/102\r"}, {"\r"}, {"n"}});
  composeMessage(session, screens, ComposeKind::forward);

  EXPECT_TRUE(screen.backend.scriptEnded());
  EXPECT_TRUE(edits.empty());  // the body is edited only with the form's "B"
  // The count is that of area 1, still the current one.
  EXPECT_EQ(session.state.messageCount, 1);  // posted in another area
  // Deleting only marks the index record, which can still be read at its old number.
  EXPECT_NE(msgbase::readIndexRecord(base, 1, 0).status & msgbase::kStatusDeleted, 0);
  ASSERT_EQ(count(0), 1);
  const msgbase::FetchedMessage m = stored(0, 0);
  EXPECT_EQ(m.toName, "Anna Verdi");
  EXPECT_EQ(m.subject, "* Message forwarded");
  EXPECT_EQ(m.toAddress.address, (msgbase::NetAddress{2, 332, 102, 0}));
  // The flags fit the area chosen in the form, though the message was read in echomail.
  EXPECT_EQ(m.attributes, msgbase::kAttrLocal | msgbase::kAttrPrivate | msgbase::kAttrKillSent);
  // Searching back from position 0 can match only at the start, so this checks how the text
  // begins.
  EXPECT_EQ(m.text.rfind("\x01" "FMPT 7\r", 0), 0u) << m.text;
  EXPECT_NE(m.text.find("\rFrom:Luca Bianchi (2:332/101.0)\r"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("\r@MSGID: 2:332/101 1a2b3c4d\r"), std::string::npos) << m.text;
  // The old tearline and origin line arrive altered, so they no longer have the form of real ones.
  EXPECT_NE(m.text.find("\r-+- Demo\r * Orixin: La BBS"), std::string::npos) << m.text;
  EXPECT_TRUE(m.text.ends_with("### Forwarded by Vellumor v1.05\r\r")) << m.text;
}

TEST_F(ComposeCommandTest, ForwardInTheSameAreaCountsAndKeepsTheOriginal) {
  addMessage(1, echoMessage());
  readArea(1, 0);
  // Down and Enter choose area 1, where no address is asked for; then come the recipient, Enter to
  // post and Enter for the default answer, which keeps the original.
  queue({extendedInput(platform::keys::scan::down), {"\r"}, {"all\r"}, {"\r"}, {"\r"}});
  composeMessage(session, screens, ComposeKind::forward);
  EXPECT_TRUE(screen.backend.scriptEnded());
  ASSERT_EQ(count(1), 2);
  EXPECT_EQ(session.state.messageCount, 2);
  EXPECT_EQ(msgbase::readIndexRecord(base, 1, 0).status & msgbase::kStatusDeleted, 0);
  EXPECT_EQ(stored(1, 1).toName, "All");
  EXPECT_TRUE(stored(1, 1).text.ends_with("### Forwarded by Vellumor v1.05\r\r--- Quorvex 1.03\r" +
                                          std::string(kOurOrigin)));

  // Abandoned at the recipient prompt: nothing stored and nothing asked.
  queue({{"\r"}, {"\x1b"}});
  composeMessage(session, screens, ComposeKind::forward);
  EXPECT_TRUE(screen.backend.scriptEnded());
  // The same total as before the abandoned forward.
  EXPECT_EQ(count(0) + count(1), 2);
}

TEST_F(ComposeCommandTest, ChangeOfASentMessageWarnsAndReplacesItUnsent) {
  // The names and addresses are turned round, so that this is a message from the user to Luca
  // Bianchi.
  TestMessage sent = netmailMessage();
  sent.to = "Luca Bianchi";
  sent.from = "Mario Rossi";
  sent.attributes = msgbase::kAttrLocal | msgbase::kAttrSent | msgbase::kAttrCrash;
  addMessage(0, sent, {0, 332, 100, 0}, {0, 332, 101, 0});
  // A second message lets the test tell replacing number 0 from adding one at the end.
  addMessage(0, netmailMessage());
  readArea(0, 0);
  // Without a key the command stops at the warning, before the text file and the form.
  EXPECT_THROW(composeMessage(session, screens, ComposeKind::change), platform::HeadlessScriptEnded);
  EXPECT_TRUE(screenShows("The message is flagged as Sent."));
  EXPECT_TRUE(screenShows("Press any key to continue..."));

  queue({{" "}});  // the key after the warning
  EXPECT_THROW(composeMessage(session, screens, ComposeKind::change), platform::HeadlessScriptEnded);
  // The text offered for change has lost its INTL and FMPT lines but keeps the MSGID.
  EXPECT_EQ(messageTextFile(), "\x01MSGID: 2:332/101.3 99\r\nHi\r\n");
  EXPECT_TRUE(screenShows("Area   : 0:Matrix (or Netmail) (#NETMAIL)"));
  EXPECT_TRUE(screenShows("Origin : see body"));

  queue({{" "}, {"a"}, {"o"}, {"\r"}});  // area and origin cannot change
  // The local hides the fixture's function of the same name, hence `this->` in both calls.
  const int bells = this->bells();
  composeMessage(session, screens, ComposeKind::change);
  // One bell for "a" and one for "o": the form refuses both keys and goes on.
  EXPECT_EQ(this->bells(), bells + 2);
  ASSERT_EQ(count(0), 2);
  // A change adds nothing to the count, which stays at 2.
  EXPECT_EQ(session.state.messageCount, 2);
  const msgbase::FetchedMessage m = stored(0, 0);
  EXPECT_EQ(m.toName, "Luca Bianchi");
  EXPECT_EQ(m.toAddress.address, (msgbase::NetAddress{2, 332, 101, 0}));
  // Sent and Crash are gone and the default netmail flags stand in their place.
  EXPECT_EQ(m.attributes, msgbase::kAttrLocal | msgbase::kAttrPrivate | msgbase::kAttrKillSent);
  // A new FMPT line with our point comes first, and the old MSGID is kept after it.
  EXPECT_EQ(m.text, "\x01" "FMPT 7\r\x01MSGID: 2:332/101.3 99\rHi\r\r");
}

}  // namespace
}  // namespace reader
