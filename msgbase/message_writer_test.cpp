/*
 * Checks the writing of messages against real files in a sample base: the exact bytes of text
 * file, index and journal, what the fetch gives back, and that refused or failed posts leave the
 * files as they were. Most tests build a MessageToWrite with draft(), store it through
 * postMessage, writeMessage or storeMessage, and then read the files raw or through the fetch.
 * Many run a table of cases against the same base, so a case must undo or allow for what earlier
 * ones left behind. The last tests skip the draft's text file and use appendRecord or
 * hasOriginLine directly.
 */
#include "msgbase/message_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "msgbase/area_table.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/pack.h"
#include "msgbase/pointers.h"
#include "msgbase/record_append.h"
#include "msgbase/record_encoding.h"
#include "msgbase/testing/program_exit_of.h"
#include "msgbase/testing/test_base.h"
#include "platform/dos_path.h"
#include "platform/le_bytes.h"
#include "platform/program_exit.h"
#include "platform/testing/file_faults.h"
#include "platform/testing/scratch_dir.h"

namespace msgbase {
namespace {

using platform::hostPath;
using platform::testing::readHostFile;
using platform::testing::writeHostFile;
using testing::programExitOf;

// The "@" is written even when the domain is empty, so an address without a domain is expected as
// "2:332/100.7@".
std::string describe(const AddressEntry& entry) { return formatAddress(entry.address) + "@" + entry.domain.str(); }

// The tests lean on the kinds of the sample areas: 0 is netmail, 1 and 2 are echomail with
// tearline and origin line, 3 is local, and 5 has no description and so does not count as an area.
class MessageWriterTest : public testing::SampleBaseTest {
 protected:
  // Each call overwrites the one body.txt, and the body is read only when the message is stored. A
  // draft must therefore be posted before the next one is made, or it would be stored with the
  // later body.
  MessageToWrite draft(int area, std::string_view body) {
    writeHostFile("body.txt", body);
    MessageToWrite m;
    m.area = area;
    m.textFile = "body.txt";
    m.fromName = "Mario Rossi";
    m.toName = "Luca Bianchi";
    m.subject = "Prova";
    m.quiet = true;
    return m;
  }

  // The whole file as raw bytes, past the reading code of the library, so that a mistake made
  // alike in writing and reading still shows.
  std::string textFile(int area) { return readHostFile(hostPath(textFileName(base, area))); }
  std::string indexFile(int area) { return readHostFile(hostPath(indexFileName(base, area))); }

};

TEST_F(MessageWriterTest, StoresOneRecordByteForByte) {
  MessageToWrite m = draft(3, "Ciao a tutti, che bella giornata!");
  m.attributes = kAttrPrivate;
  m.destination = {1, 123, 4, 5};  // not used outside netmail
  m.quiet = false;
  EXPECT_EQ(postMessage(base, m), 0);
  EXPECT_EQ(out.text(), "Saving body.txt as message #0\n");

  const std::string header("\x0A\x00\x64\x00\x00\x00\x4C\x01\x00\x00\x01\x01\x00\x00", 14);
  // The length is given because the zeros inside would end a plain literal: 20 for the date with
  // its zero, 13 for the addressee, 12 for the sender and 6 for the subject make 51.
  const std::string texts = std::string("07 Mar 94  14:03:59\0Luca Bianchi\0Mario Rossi\0Prova\0", 51);
  const std::string packed("\x43\x69\x61\xA1\x9E\xEC\xE7\x69\x95\x88\x20\xA7\xC3\x9E\xC0\x6F\x72\xD0\xE8\x21\x0D\x00", 22);
  // The last two zeros belong to the file and not to the record: 14 + 51 + 22 bytes of record and
  // 2 closing ones give a file of 89 bytes.
  EXPECT_EQ(textFile(3), header + texts + packed + std::string(2, '\0'));
  EXPECT_EQ(indexFile(3), std::string("\0\0\0\0\0\0\0\0\x08\0", 10));
  // The name field is 36 bytes wide, 12 for the name and 24 zeros to fill it; with the 8 bytes
  // after it a journal record is 44 bytes long.
  std::string journal = std::string("Luca Bianchi") + std::string(24, '\0') + std::string("\x03\0\0\0\0\0\0\0", 8);
  EXPECT_EQ(readHostFile("msg/DestPtr.Vyn"), journal);
}

// A new record starts on the closing pair of zeros when the file has one, otherwise at its end.
// "RECORD" and two zeros are 8 bytes, so the record starts at 6; "END" and a single zero are 4
// bytes, and it starts at 4. The number comes from the whole index records alone: 15 bytes hold
// one, so the new message is number 1.
TEST_F(MessageWriterTest, NewRecordsGoOverTheClosingZerosOrAfterAForeignEnd) {
  struct Case {
    const char* name;
    std::string textBefore;   // the text file before the write; "-" for none
    std::string indexBefore;  // the index file before the write
    int32_t offset;           // where the new record must start
    int number;               // and the message number it gets
  } cases[] = {
      {"no files yet", "-", "", 0, 0},
      {"closed by two zeros", std::string("RECORD\0\0", 8), std::string(10, '\0'), 6, 1},
      {"no closing zeros", "FOREIGN", std::string(10, '\0'), 7, 1},
      {"one zero only", std::string("END\0", 4), std::string(10, '\0'), 4, 1},
      {"partial index record", std::string("\0\0", 2), std::string(15, '\0'), 0, 1},
  };
  for (const Case& c : cases) {
    // All cases share area 1, so the files of the previous case must go first; with "-" they stay
    // absent and the post has to create them.
    platform::removeFile(textFileName(base, 1));
    platform::removeFile(indexFileName(base, 1));
    if (c.textBefore != "-") {
      writeHostFile("msg/MPKT0001.VYN", c.textBefore);
      writeHostFile("msg/MPTR0001.VYN", c.indexBefore);
    }
    int number = postMessage(base, draft(1, "Ciao\n"));
    EXPECT_EQ(number, c.number) << c.name;
    std::string text = textFile(1);
    if (c.textBefore != "-") {
      EXPECT_EQ(text.substr(0, size_t(c.offset)), c.textBefore.substr(0, size_t(c.offset))) << c.name;
    }
    EXPECT_EQ(readIndexRecord(base, 1, number).textOffset, c.offset) << c.name;
    EXPECT_EQ(text.substr(text.size() - 2), std::string(2, '\0')) << c.name;
    // A record begins with the byte 0x0A. Two zeros right before one would mean that the old
    // closing pair was left in the middle of the file instead of being written over.
    EXPECT_EQ(text.find(std::string(2, '\0') + '\x0A'), std::string::npos) << c.name << ": one closing pair only";
    EXPECT_EQ(fetchMessage(base, 1, number).text.substr(0, 5), "Ciao\r") << c.name;
    // With 15 bytes before and number 1 the index must be 20 bytes long: the 5 bytes of the
    // partial record are written over, not kept in front of the new one.
    EXPECT_EQ(indexFile(1).size(), size_t(number + 1) * kIndexRecordSize) << c.name;
  }
}

// The kind of area decides what the writer adds around the body. Netmail gets control lines as far
// as zones and points call for them, echomail gets a tearline and an origin line unless the body
// brings its own origin, and a local area gets only the final CR. A body that ends in a line break
// thus comes back as "Ciao\r\r", one CR of its own and one added.
TEST_F(MessageWriterTest, EachKindOfAreaRoundTripsThroughTheFetch) {
  struct Case {
    const char* name;
    int area;
    std::string body;
    std::function<void(Base&, MessageToWrite&)> prepare;
    // In the expected texts the literal is split between \x01 and FMPT, because F is a hex digit
    // and would be taken into the escape.
    std::string text;  // as the fetch gives it back
    std::string from, to;
    std::string toName = "Luca Bianchi";
    std::string toGateway = "";
    int16_t destNet = 0, destNode = 0, destPoint = 0;
  } cases[] = {
      {"netmail in the area's zone, from a node",
       0, "Ciao\n",
       [](Base& b, MessageToWrite& m) {
         // Sender and addressee are both in zone 2 and both have point 0, so no INTL, TOPT or FMPT
         // line is expected, only the body.
         b.node.akas[1].address = {2, 332, 100, 0};
         changeAreaRecord(b, 0, [&](AreaRecord& r) { r.akaIndex = 1; });
         m.destination = {2, 332, 100, 0};
       },
       "Ciao\r\r", "2:332/100.0@", "2:332/100.0@", "Luca Bianchi", "", 332, 100, 0},
      {"netmail to another zone, from a point",
       0, "Ciao\n", [](Base&, MessageToWrite& m) { m.destination = {1, 123, 4, 5}; },
       "\x01INTL 1:123/4 2:332/100\r\x01TOPT 5\r\x01" "FMPT 7\rCiao\r\r", "2:332/100.7@", "1:123/4.5@",
       "Luca Bianchi", "", 123, 4, 5},
      {"netmail to the Internet",
       0, "Ciao\n",
       [](Base& b, MessageToWrite& m) {
         // The destination is set as well to show that the gateway takes its place: the header
         // must hold 332/999 and not 123/4. As the gateway lies in the sender's own zone, no INTL
         // line appears, while FMPT 7 still does.
         b.node.gatewayOut = {2, 332, 999};
         m.destination = {1, 123, 4, 5};
         m.internetAddress = "luca@example.it";
       },
       "\x01" "FMPT 7\rTo: luca@example.it\r\n\rCiao\r\r", "2:332/100.7@", "2:332/999.0@", "UUCP",
       "luca@example.it", 332, 999, 0},
      {"echomail with the standard tearline and a domain",
       1, "Ciao\n", nullptr,
       "Ciao\r\r--- Quorvex 1.03\r * Origin: **** INSTALLING QUORVEX **** (2:332/100.7@fidonet)\r",
       "2:332/100.7@fidonet", "2:332/100.7@fidonet"},
      {"echomail with a custom tearline and an empty domain",
       1, "Ciao", [](Base& b, MessageToWrite&) {
         // The configured tearline follows the program's name and version, whereas programText in
         // the next case replaces them.
         b.node.tearline.assign("Linux");
         // An empty domain still leaves the "@" in the origin line, which therefore ends in
         // "(2:332/100.7@)".
         b.node.akas[0].domain.assign("");
       },
       "Ciao\r--- Quorvex 1.03 Linux\r * Origin: **** INSTALLING QUORVEX **** (2:332/100.7@)\r",
       "2:332/100.7@", "2:332/100.7@"},
      {"echomail with a program tearline and another origin",
       2, "Ciao", [](Base& b, MessageToWrite& m) {
         // Area 2 is pointed at the second origin text, so the expected line also shows that the
         // origin is chosen by area.
         changeAreaRecord(b, 2, [&](AreaRecord& r) { r.originIndex = 1; });
         m.programText = "Vellumor 1.05";
       },
       "Ciao\r--- Vellumor 1.05\r * Origin: Be smart, install Quorvex (2:332/100.7@fidonet)\r",
       "2:332/100.7@fidonet", "2:332/100.7@fidonet"},
      {"echomail that has its origin already",
       1, "Ciao\r--- Other\r * Origin: Altrove (2:335/1)\r", nullptr,
       "Ciao\r--- Other\r * Origin: Altrove (2:335/1)\r\r", "2:335/1.0@", "2:332/100.7@fidonet"},
      {"local area",
       3, "Ciao\r\n", [](Base&, MessageToWrite& m) { m.destination = {1, 123, 4, 5}; },
       "Ciao\r\r", "2:332/100.7@fidonet", "2:332/100.7@fidonet"},
  };
  for (Case& c : cases) {
    MessageToWrite m = draft(c.area, c.body);
    if (c.prepare) c.prepare(base, m);
    int number = postMessage(base, m);
    FetchedMessage f = fetchMessage(base, c.area, number);
    EXPECT_EQ(f.text, c.text) << c.name;
    EXPECT_EQ(describe(f.fromAddress), c.from) << c.name;
    EXPECT_EQ(describe(f.toAddress), c.to) << c.name;
    EXPECT_EQ(f.toName, c.toName) << c.name;
    EXPECT_EQ(f.toGateway, c.toGateway) << c.name;
    EXPECT_EQ(f.fromName, "Mario Rossi") << c.name;
    EXPECT_EQ(f.subject, "Prova") << c.name;
    EXPECT_EQ(f.date, "07 Mar 94  14:03:59") << c.name;
    EXPECT_EQ(f.attributes, kAttrLocal) << c.name;
    EXPECT_EQ(f.status, kStatusStored) << c.name;

    std::string file = textFile(c.area);
    MessageHeader header;
    // The header is taken from the file itself at the offset in the index, since several cases
    // post to the same area and their records lie one after another.
    header.load(reinterpret_cast<const uint8_t*>(file.data()) + readIndexRecord(base, c.area, number).textOffset);
    EXPECT_EQ(header.method, kMethodPacked) << c.name;
    // The header holds the sample system's address in every case. The message that brings its own
    // origin line is fetched as coming from 2:335/1, read from that line, yet its header says
    // 332/100 too.
    EXPECT_EQ(header.origNet, 332) << c.name;
    EXPECT_EQ(header.origNode, 100) << c.name;
    EXPECT_EQ(header.destNet, c.destNet) << c.name;
    EXPECT_EQ(header.destNode, c.destNode) << c.name;
    EXPECT_EQ(header.destPoint, c.destPoint) << c.name;

    // Back to the sample configuration for the next case.
    base.node = testing::sampleNodeConfig(64);
    // The node configuration brings back akas, gateway and tearline, but area records are kept
    // apart from it. Areas 0 and 2 are the ones that cases change, so a new case that changes
    // another area must reset it here.
    changeAreaRecord(base, 0, [&](AreaRecord& r) { r.akaIndex = 0; });
    changeAreaRecord(base, 2, [&](AreaRecord& r) { r.originIndex = 0; });
  }
}

// Local area 3 adds no control lines, tearline or origin, so the fetched text is the converted
// body and its added CR. CR LF counts as one line break: "a\r\nb\r\n" has two, and with the final
// CR gives "a\rb\r\r".
TEST_F(MessageWriterTest, BodiesLoseLinefeedsAndEndWithOneAddedCr) {
  struct Case {
    std::string file, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\rb\r\r"},
      {"a\nb\n", "a\rb\r\r"},     // lines ended by LF alone keep their breaks
      {"a\n\nb", "a\r\rb\r"},
      {"a\r\rb", "a\r\rb\r"},
      {"end\x1A", "end\r"},        // the end-of-file mark becomes the final CR
      {"", "\r"},
      {std::string("a\0b", 3), "ab\r"},  // a zero byte would end the stored text
      {"cos\x8D\r\nl\x8D", "cosi'\rli'\r"},   // the letter that packing would drop as a soft line break
  };
  for (const Case& c : cases) {
    int number = postMessage(base, draft(3, c.file));
    EXPECT_EQ(fetchMessage(base, 3, number).text, c.text) << c.file;
  }
}

TEST_F(MessageWriterTest, OriginLinesStayWithinSeventyNineCharacters) {
  struct Case {
    std::string origin;
    std::string line;
  } cases[] = {
      // The start is 75 long; with the domain (7) that is 77 or more: the domain goes.
      {std::string(51, 'o'), " * Origin: " + std::string(51, 'o') + " (2:332/100.7)\r"},
      // The start is 58 long, with the domain 65: the domain stays.
      {std::string(34, 'o'), " * Origin: " + std::string(34, 'o') + " (2:332/100.7@fidonet)\r"},
      // Without the domain the line would be 83 long: the origin text is cut.
      {std::string(58, 'o'), " * Origin: " + std::string(54, 'o') + " (2:332/100.7)\r"},
      // A cut that ends on a blank drops it.
      {std::string(53, 'o') + " xxxx", " * Origin: " + std::string(53, 'o') + " (2:332/100.7)\r"},
  };
  for (const Case& c : cases) {
    // Entry 5 is filled and area 1 pointed at it, so each case brings its own origin text without
    // touching the sample ones.
    base.origins.entries[5].assign(c.origin);
    changeAreaRecord(base, 1, [&](AreaRecord& r) { r.originIndex = 5; });
    int number = postMessage(base, draft(1, "Ciao"));
    std::string text = fetchMessage(base, 1, number).text;
    // The search runs from the end, and the origin line is the last of the message, so the piece
    // taken includes its CR.
    std::string line = text.substr(text.rfind(" * Origin:"));
    EXPECT_EQ(line, c.line) << c.origin;
    // 79 characters and the CR. In the third case " * Origin: " takes 11, the cut text 54 and "
    // (2:332/100.7)" 14, which is exactly 79. In the fourth the cut at 54 leaves a blank at the
    // end, so 53 letters remain and the line is 78 long.
    EXPECT_LE(line.size(), 80u) << c.origin;
    // Only the first 11 characters, the address without its domain, are compared, as some of the
    // lines have lost the domain. Whatever is cut, the address must stay readable for the fetch.
    EXPECT_EQ(describe(fetchMessage(base, 1, number).fromAddress).substr(0, 11), "2:332/100.7") << c.origin;
  }
}

TEST_F(MessageWriterTest, ReplacingASlotKeepsItsNumberAndTheOldText) {
  for (int i = 0; i < 5; ++i) postMessage(base, draft(1, "old " + std::to_string(i)));
  // The slot starts with a status other than the stored one, so the check below shows that the
  // replacement resets it.
  markDeleted(base, 1, 4, true);
  std::string before = textFile(1);
  EXPECT_EQ(writeMessage(base, draft(1, "new"), 4), 4);
  EXPECT_EQ(messageCountOf(base, 1), 5);
  IndexRecord record = readIndexRecord(base, 1, 4);
  EXPECT_EQ(record.status, kStatusStored);
  EXPECT_EQ(record.replyTo, 0);
  EXPECT_EQ(record.nextReply, 0);
  // The replacement is written like a new record, over the closing pair of zeros, and only the
  // index entry moves to it. The record of "old 4" stays in the file with no entry pointing to it.
  EXPECT_EQ(record.textOffset, int32_t(before.size() - 2));
  EXPECT_EQ(textFile(1).substr(0, before.size() - 2), before.substr(0, before.size() - 2));
  EXPECT_EQ(fetchMessage(base, 1, 4).text.substr(0, 4), "new\r");
  EXPECT_EQ(fetchMessage(base, 1, 3).text.substr(0, 6), "old 3\r");
}

TEST_F(MessageWriterTest, TheLongestBodyThatFitsIsStoredWhole) {
  // In a local area the writer adds only the final CR.
  int number = postMessage(base, draft(3, std::string(kMaxUnpackedText - 1, 'x')));
  // 29998 characters and the added CR make 29999, the most a message holds.
  EXPECT_EQ(fetchMessage(base, 3, number).text.size(), kMaxUnpackedText);
}

TEST_F(MessageWriterTest, RefusalsEndTheProgramAndChangeNothing) {
  // One stored message gives area 1 files whose bytes can be compared, and makes slot 1 the first
  // one beyond its messages.
  postMessage(base, draft(1, "first"));
  struct Case {
    const char* name;
    std::function<void(MessageToWrite&)> prepare;
    // -1 asks for a new message, so -2 is the first negative value that is refused as a slot.
    int slot;
    Status status;
    std::string error;
  } cases[] = {
      {"area beyond the base", [](MessageToWrite& m) { m.area = 64; }, -1, Status::noSuchArea,
       "64 is not a valid area number\a\n"},
      {"area without description", [](MessageToWrite& m) { m.area = 5; }, -1, Status::noSuchArea,
       "5 is not a valid area number\a\n"},
      {"missing text file", [](MessageToWrite& m) { m.textFile = "nothere.txt"; }, -1, Status::unreadableInput,
       "Unable to open input file\a\n"},
      {"body too long for the added lines",
       [](MessageToWrite&) { writeHostFile("body.txt", std::string(kMaxUnpackedText - 40, 'x')); }, -1,
       Status::textTooLong,
       "body.txt is too long: a message holds at most 29999 characters, control lines, tearline and origin line "
       "included\a\n"},
      {"body too long by itself",
       [](MessageToWrite&) { writeHostFile("body.txt", std::string(100000, 'x')); }, -1, Status::textTooLong,
       "body.txt is too long: a message holds at most 29999 characters, control lines, tearline and origin line "
       "included\a\n"},
      {"slot beyond the messages", nullptr, 1, Status::noSuchMessage, "I can't find the message\a\n"},
      {"negative slot", nullptr, -2, Status::noSuchMessage, "the message doesn't exist\a\n"},
  };
  for (const Case& c : cases) {
    MessageToWrite m = draft(1, "Ciao");
    // This has to come after draft(), which writes body.txt: the cases with a long body put their
    // own file in its place. The shorter of them, 29959 characters, would fit by itself and is
    // refused because of the tearline and origin line that area 1 adds.
    if (c.prepare) c.prepare(m);
    std::string text = textFile(1), index = indexFile(1), journal = readHostFile("msg/DestPtr.Vyn");
    // As a value the refusal leaves the program running; the old entry point ends it.
    EXPECT_EQ(storeMessage(base, m, c.slot).status(), c.status) << c.name;
    // The pair holds the exit code and the text printed before the program ends. The storeMessage
    // call above must have changed nothing, or this second attempt would start from other files.
    EXPECT_EQ(programExitOf([&] { writeMessage(base, m, c.slot); }), std::make_pair(1, c.error)) << c.name;
    EXPECT_EQ(textFile(1), text) << c.name;
    EXPECT_EQ(indexFile(1), index) << c.name;
    EXPECT_EQ(readHostFile("msg/DestPtr.Vyn"), journal) << c.name;
  }
  EXPECT_FALSE(platform::fileExists(textFileName(base, 2)));  // a refused post creates no files
  // The body alone has the full 29999 characters, so the added lines go over the limit. The
  // refusal has to come before area 2's files are created.
  EXPECT_EQ(programExitOf([&] { postMessage(base, draft(2, std::string(kMaxUnpackedText, 'x'))); }).first, 1);
  EXPECT_FALSE(platform::fileExists(textFileName(base, 2)));
}

// Case and area go together by position: the full index is area 1, the index that cannot be
// created area 2 and the oversized text file area 3. Adding or moving a case means changing the
// file names inside it.
TEST_F(MessageWriterTest, AreaFilesThatCannotTakeTheMessageAreRefused) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    Status status;
    std::string error;
  } cases[] = {
      {"full area", [] { ASSERT_EQ(::truncate("msg/MPTR0001.VYN", 32767 * 10), 0); }, Status::areaFull,
       "area 1 is full: an area holds at most 32767 messages\a\n"},
      {"index that cannot be created", [] { platform::testing::makeHostDir("msg/MPTR0002.VYN"); },
       Status::writeFailure, "I cannot open nor create MSG\\MPTR0002.VYN\a\n"},
      {"text file beyond 32-bit positions", [] { ASSERT_EQ(::truncate("msg/MPKT0003.VYN", (int64_t(1) << 31) + 8), 0); },
       Status::areaFull, "MSG\\MPKT0003.VYN is too large to take another message\a\n"},
  };
  // truncate works on existing files only, so the areas need a message first. For area 1 it
  // stretches the index to 327670 bytes, which counts as 32767 messages; for area 3 it stretches
  // the text file past the largest offset that a signed 32-bit number can hold.
  for (int area = 1; area <= 3; ++area) postMessage(base, draft(area, "first"));
  // The case for area 2 makes a directory under the name of the index file, so that name must be
  // free by then.
  platform::removeFile(textFileName(base, 2));
  platform::removeFile(indexFileName(base, 2));
  int area = 1;
  for (const Case& c : cases) {
    c.prepare();
    EXPECT_EQ(storeMessage(base, draft(area, "Ciao"), -1).status(), c.status) << c.name;
    EXPECT_EQ(programExitOf([&] { postMessage(base, draft(area, "Ciao")); }), std::make_pair(1, c.error)) << c.name;
    ++area;
  }
  // Three records are those of the three first posts; none of the six refused attempts added one.
  EXPECT_EQ(readHostFile("msg/DestPtr.Vyn").size(), 3 * kDestPtrRecordSize);
}

TEST_F(MessageWriterTest, ATextRecordThatCannotBeWrittenGetsNoIndexRecord) {
  // Writes to this text file fail as on a full disk.
  ASSERT_EQ(::symlink("/dev/full", "msg/MPKT003f.VYN"), 0);
  writeHostFile("msg/MPTR003f.VYN", "");
  EXPECT_EQ(storeMessage(base, draft(63, "Ciao"), -1).status(), Status::writeFailure);
  EXPECT_EQ(programExitOf([&] { postMessage(base, draft(63, "Ciao")); }),
            std::make_pair(1, std::string("I cannot write MSG\\MPKT003f.VYN\a\n")));
  // The empty index shows the order of writing: the text record goes first, and the index gets a
  // record only once that has succeeded. The other way round, a full disk would leave an entry
  // that points to no text.
  EXPECT_EQ(indexFile(63), "");
  EXPECT_EQ(readHostFile("msg/DestPtr.Vyn"), "");
}

// A post makes three writes, the text record, the index record and the journal record. Wherever
// one of them fails, the ones before it must be taken back.
TEST_F(MessageWriterTest, AFailedPostLeavesTheAreaAsItWas) {
  postMessage(base, draft(1, "Primo"));
  const std::string text = textFile(1), index = indexFile(1), journal = readHostFile("msg/DestPtr.Vyn");
  struct Case {
    const char* what;
    platform::testing::FaultPlan plan;
  } cases[] = {
      {"a full disk in the text record", platform::testing::FaultPlan::fullDisk(20)},
      {"a full disk at the index record", platform::testing::FaultPlan::fullDisk(int64_t(text.size()))},
      {"the index write failing", platform::testing::FaultPlan::failing(platform::FileOperation::write, 2)},
      {"the journal write failing", platform::testing::FaultPlan::failing(platform::FileOperation::write, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The faults last only for this block, so the comparisons after it read the files
      // undisturbed.
      platform::testing::FileFaults faults(c.plan);
      EXPECT_EQ(storeMessage(base, draft(1, "Secondo"), -1).status(), Status::writeFailure);
      // Makes sure that the refusal comes from the planned fault and not from some other cause.
      EXPECT_TRUE(faults.fired());
    }
    // The text record is cut back: the file still ends in whole records and its two zeros.
    EXPECT_EQ(textFile(1), text);
    EXPECT_EQ(indexFile(1), index);
    EXPECT_EQ(readHostFile("msg/DestPtr.Vyn"), journal);
  }
  // Number 1 again: the four failed attempts have used up no number, and the same base can go on
  // posting.
  EXPECT_EQ(postMessage(base, draft(1, "Secondo")), 1);
  EXPECT_EQ(fetchMessage(base, 1, 1).text.substr(0, 8), "Secondo\r");
}

// The base keeps the area's files and the journal open from one post to the
// next: whatever another program did to them meanwhile is taken up.
TEST_F(MessageWriterTest, PostsOfOneBaseFollowWhatOthersDidToTheFilesBetweenThem) {
  const std::string index = hostPath(indexFileName(base, 1)), text = hostPath(textFileName(base, 1));
  const std::string journal = "msg/DestPtr.Vyn";
  // Renaming puts a different file under the name, while a handle that is already open stays with
  // the old one. Writing in place changes the very file that the handle has open. The base must
  // notice both.
  const auto putInPlace = [](const std::string& name, const std::string& bytes) {
    writeHostFile(name + ".new", bytes);
    ASSERT_EQ(std::rename((name + ".new").c_str(), name.c_str()), 0);
  };
  struct Saved {
    std::string index, text, journal;
  };
  struct Case {
    const char* what;
    // Runs between the second and third post and gets the files as they were after the first, so a
    // case can take "Due" away again.
    std::function<void(const Saved& afterOne)> between;
    std::vector<std::string> bodies;  // the first lines of the area's messages after the third post
    size_t journalRecords;
  } cases[] = {
      {"another program posts",
       [&](const Saved&) {
         // A second base on the same directory stands for the other program. The first one is not
         // told of the post and has to find message 2 taken.
         Base other;
         openBase(other, kWholeBase);
         postMessage(other, draft(1, "Altro"));
       },
       {"Uno", "Due", "Altro", "Tre"}, 4},
      {"the last message cut off in place",
       [&](const Saved& one) {
         writeHostFile(index, one.index);
         writeHostFile(text, one.text);
         writeHostFile(journal, one.journal);
       },
       {"Uno", "Tre"}, 2},
      {"older files put in place",
       [&](const Saved& one) {
         putInPlace(index, one.index);
         putInPlace(text, one.text);
         putInPlace(journal, one.journal);
       },
       {"Uno", "Tre"}, 2},
      {"the journal removed", [&](const Saved&) { std::remove(journal.c_str()); }, {"Uno", "Due", "Tre"}, 1},
      {"a partial journal record left",
       [&](const Saved&) { writeHostFile(journal, readHostFile(journal) + "Luc"); },
       {"Uno", "Due", "Tre"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The files go away while the base may still hold them open from the previous case, so even
    // the first post of a case has to see that they are gone.
    for (const std::string& name : {index, text, journal}) std::remove(name.c_str());
    postMessage(base, draft(1, "Uno"));
    const Saved afterOne{readHostFile(index), readHostFile(text), readHostFile(journal)};
    postMessage(base, draft(1, "Due"));
    c.between(afterOne);
    postMessage(base, draft(1, "Tre"));

    std::vector<std::string> bodies;
    for (int m = 0; m < messageCountOf(base, 1); ++m) {
      const std::string body = fetchMessage(base, 1, m).text;
      bodies.push_back(body.substr(0, body.find('\r')));
    }
    EXPECT_EQ(bodies, c.bodies);
    EXPECT_EQ(textFile(1).substr(textFile(1).size() - 2), std::string(2, '\0'));
    // The size must be a whole number of records. The three stray bytes "Luc" are written over by
    // the next record, which leaves 3 records; without its file the journal begins again with
    // "Tre" alone, 1 record.
    EXPECT_EQ(readHostFile(journal).size(), c.journalRecords * kDestPtrRecordSize);
    DestPtrRecord last;
    // Reads to the end of the journal, so that last keeps its final record; the loop needs no
    // body.
    for (DestPtrReader reader(base); reader.next(last);) {
    }
    // The newest entry must name the number that "Tre" really got: 3 after "Uno", "Due" and
    // "Altro", but 1 where "Due" was cut off.
    EXPECT_EQ(last.message, int(c.bodies.size()) - 1);
  }
}

TEST_F(MessageWriterTest, ABodyFromMemoryIsStoredAsTheSameBodyFromAFile) {
  // CR LF, a lone LF, a letter outside ASCII and the end-of-file mark: the kinds of bytes that are
  // converted or dropped on the way in, so a step missing from one of the two paths would show.
  const std::string body = "Ciao\r\nLuca,\nperch\x82 no?\x1A";
  const int fromFile = postMessage(base, draft(1, body));
  // An empty body.txt replaces the first one, so the text can only come from the string passed to
  // outgoingBody.
  MessageToWrite m = draft(1, "");
  Result<CompleteMessage> complete = buildOutgoingMessage(base, m, outgoingBody(body));
  ASSERT_TRUE(complete.ok());
  Result<int> fromMemory = appendRecord(base, 1, encodeRecord(*complete));
  ASSERT_TRUE(fromMemory.ok());
  const std::string text = textFile(1);
  const auto recordOf = [&](int message) {
    const int32_t start = readIndexRecord(base, 1, message).textOffset;
    // A record ends where the next begins; the last has no successor and ends before the closing
    // pair of zeros.
    const size_t end = message == *fromMemory ? text.size() - 2 : size_t(readIndexRecord(base, 1, message + 1).textOffset);
    return text.substr(size_t(start), end - size_t(start));
  };
  EXPECT_EQ(recordOf(*fromMemory), recordOf(fromFile));
}

TEST_F(MessageWriterTest, ACompleteMessageIsAppendedWithNothingAdded) {
  // A tossed echomail message keeps its own tearline, origin and header.
  CompleteMessage tossed;
  tossed.header.origNet = 332;
  tossed.header.origNode = 500;
  tossed.header.attributes = kAttrPrivate;
  tossed.date = "01 Jan 95  10:00:00";
  tossed.toName = "Mario Rossi";
  tossed.fromName = "Luca Bianchi";
  tossed.subject = "Prova";
  tossed.text = "Ciao\r--- Altro 2.0\r * Origin: Altrove (2:332/500)\r";
  tossed.status = kStatusStored | kStatusReceived;
  tossed.replyTo = 3;
  EXPECT_EQ(appendRecord(base, 1, encodeRecord(tossed)).value(), 0);

  testing::TestMessage expected;
  expected.text = tossed.text;
  expected.attributes = kAttrPrivate;
  std::string record = testing::testRecordBytes(expected);
  // The sample record is made for another sender, so node and net are set in its bytes, 2 and 6
  // from the start, before comparing.
  platform::storeI16(reinterpret_cast<uint8_t*>(record.data()) + 2, 500);
  platform::storeI16(reinterpret_cast<uint8_t*>(record.data()) + 6, 332);
  EXPECT_EQ(textFile(1), record + std::string(2, '\0'));
  const IndexRecord index = readIndexRecord(base, 1, 0);
  EXPECT_EQ(index.status, kStatusStored | kStatusReceived);
  EXPECT_EQ(index.replyTo, 3);
  DestPtrReader journal(base);
  DestPtrRecord entry;
  ASSERT_TRUE(journal.next(entry));
  EXPECT_EQ(entry.toName.str(), "Mario Rossi");
  // The "Saving" line comes from storeMessage's beforeWriting; a bare appendRecord prints nothing.
  EXPECT_EQ(out.text(), "");

  // The same message stored again in its slot, a line added, is no new mail for its addressee.
  tossed.text = "\x01MSGID: 2:332/500 1\r" + tossed.text;
  AppendPlace again;
  again.slot = 0;
  again.noteInJournal = false;
  EXPECT_EQ(appendRecord(base, 1, encodeRecord(tossed), again).value(), 0);
  DestPtrReader after(base);
  ASSERT_TRUE(after.next(entry));
  // One entry and then the end: the second store, with noteInJournal off, has added none.
  EXPECT_FALSE(after.next(entry));
  EXPECT_EQ(fetchMessage(base, 1, 0).text.substr(0, 8), "\x01MSGID: ");
}

// The line must follow a CR, an LF or the soft line break 0x8D directly. At the very start of the
// text nothing precedes it, so it does not count there, though a second one further down does.
TEST(HasOriginLine, CountsOnlyLinesThatBeginWithIt) {
  struct Case {
    std::string text;
    bool has;
  } cases[] = {
      {" * Origin: at the very start", false},
      {"Ciao\r * Origin: after a CR", true},
      {"Ciao\n * Origin: after an LF", true},
      {"Ciao\x8D * Origin: after a soft line break", true},
      {"Ciao * Origin: inside a line", false},
      {"Ciao\r* Origin: without the blank", false},
      {" * Origin: first\r\r * Origin: second", true},
  };
  for (const Case& c : cases) EXPECT_EQ(hasOriginLine(c.text), c.has) << c.text;
}

}  // namespace
}  // namespace msgbase
