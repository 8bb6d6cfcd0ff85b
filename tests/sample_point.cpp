/*
 * Builds a small point in the current directory by running quorvex commands in-process, then reads
 * its base, inbound and outbound back so that tests can judge an import or export. The steps share
 * state through the disk: relative paths such as "in", "out" and "msg" resolve inside the
 * directory that SetUp enters. makeSamplePoint comes first, makeExchangePoint needs its areas, and
 * makeRawPacketExport needs the outbound directory made there. exchangeState condenses the result
 * into counts, MSGIDs and leftover files, which the two expect functions compare with fixed
 * totals. The fixture keeps a copy beside the point, so a test can return to a known state.
 */
#include "tests/sample_point.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "exchange/bundle.h"
#include "exchange/packet.h"
#include "exchange/testing/exchange_point.h"
#include "msgbase/base.h"
#include "msgbase/control_lines.h"
#include "msgbase/message_index.h"
#include "msgbase/testing/test_base.h"
#include "platform/program_exit.h"
#include "platform/testing/scratch_dir.h"
#include "reader/config/reader_config.h"

namespace reliability {

// Each call gets a fresh Base, so nothing passes from one command to the next except through the
// files. The fixed clock keeps dates the same from run to run. A ProgramExit becomes an exit code
// with its text; any other exception goes through to the caller.
CommandOutcome runQuorvex(const quorvex::Arguments& words, std::FILE* out) {
  msgbase::Base base;
  base.out = base.err = out;
  base.now = msgbase::testing::sampleTime;
  try {
    return {quorvex::runCommandLine(base, words), {}};
  } catch (const platform::ProgramExit& exit) {
    return {exit.exitCode(), exit.errorText()};
  }
}

bool makeSamplePoint(std::FILE* out) {
  std::filesystem::create_directory("msg");
  platform::testing::writeHostFile("msgtmp", "Ciao a tutti\nCome va?\n");
  // Order matters here: areas are created before the posts that name them, and the posts take
  // their body from the msgtmp file written above.
  const std::vector<quorvex::Arguments> commands = {
      {"set", "msg", "point.log", "tiny"},
      {"setnode", "0", "2", "332", "100", "7", "fidonet"},
      {"setuser", "0", "Mario Rossi"},
      {"create", "0", "Netmail", "#NETMAIL", "200", "30"},
      {"create", "1", "Italian chat", "IT.CHAT", "200", "30"},
      {"create", "2", "Linux", "LINUX.ITA", "200", "30"},
      {"create", "3", "Notes", "#NOTES", "200", "30"},
      {"setfriend", "0", "2", "332", "100", "0", "ARJ.EXE", "a -m"},
      {"addroute", "0", "all"},
      {"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Prova", "0", "0", "0", "0"},
      {"post", "1", "msgtmp", "Luca Bianchi", "Mario Rossi", "Prova", "0", "0", "0", "0"},
      {"post", "0", "msgtmp", "Mario Rossi", "Anna", "Net", "2", "332", "1", "0"},
  };
  // The first failing command ends the setup, because later ones build on it; its name and error
  // text go to `out`.
  for (const quorvex::Arguments& words : commands) {
    CommandOutcome outcome = runQuorvex(words, out);
    if (outcome.code != 0) {
      std::fprintf(out, "%s: %s\n", words[0].c_str(), outcome.errorText.c_str());
      return false;
    }
  }
  return reader::saveReaderConfigFile(reader::defaultReaderConfig(), {});
}

namespace {

// With a reply serial, a REPLY control line goes before the text. For serial "00000002", text
// "Risposta" and reply "00000001", the body is "\x01REPLY: 2:332/100 00000001\rRisposta\r" and the
// message's own id is "2:332/100 00000002". An empty reply adds no control line.
exchange::PackedMessage echomail(const std::string& tag, const std::string& serial, const std::string& text,
                                 const std::string& reply = "") {
  return exchange::testing::echomailFrom(
      tag, (reply.empty() ? "" : "\x01REPLY: 2:332/100 " + reply + "\r") + text + "\r", "2:332/100 " + serial);
}

// The addressee 2:332/100.7 is the address makeSamplePoint gives the point with setnode.
exchange::PackedMessage netmail(const std::string& text) {
  return exchange::testing::netmailTo("Mario Rossi", {2, 332, 100, 7}, text + "\r");
}

// A packet from the boss to the point, with their packet password.
std::string packetOf(const std::vector<exchange::PackedMessage>& messages) {
  // The password has to stay the same word that makeExchangePoint hands to setsession.
  return exchange::testing::packetBytes(messages, "SECRET", {2, 332, 100, 0}, {2, 332, 100, 7});
}

}  // namespace

// Leaves two things waiting in the inbound: a plain packet and a zip bundle holding another
// packet. Areas 1 and 2 must exist already, since setexport names them.
bool makeExchangePoint(std::FILE* out) {
  std::filesystem::create_directory("in");
  std::filesystem::create_directory("out");
  const std::vector<quorvex::Arguments> commands = {
      {"setinbound", "in"},           {"setoutbound", "out"},         {"setsession", "0", "SECRET"},
      {"setexport", "1", "0"},        {"setexport", "2", "0"},        {"create", "4", "Bad mail", "#BAD", "200", "30"},
  };
  for (const quorvex::Arguments& words : commands) {
    CommandOutcome outcome = runQuorvex(words, out);
    if (outcome.code != 0) {
      std::fprintf(out, "%s: %s\n", words[0].c_str(), outcome.errorText.c_str());
      return false;
    }
  }
  // An echomail tossed before, which the inbound holds again.
  platform::testing::writeHostFile("in/00000999.pkt", packetOf({echomail("IT.CHAT", "00000999", "Gia' qui")}));
  // This import has to run before the next packet is written: it puts serial 00000999 into the
  // base, which makes the copy in 0000aaaa.pkt a duplicate of a stored message and not just of a
  // neighbour in the packet.
  if (CommandOutcome outcome = runQuorvex({"import"}, out); outcome.code != 0) {
    std::fprintf(out, "import: %s\n", outcome.errorText.c_str());
    return false;
  }
  platform::testing::writeHostFile(
      "in/0000aaaa.pkt", packetOf({echomail("IT.CHAT", "00000001", "Ciao dal boss"),
                                   echomail("IT.CHAT", "00000001", "Ciao dal boss"),  // a dupe in the packet
                                   echomail("IT.CHAT", "00000999", "Gia' qui"),       // one of the base
                                   echomail("IT.CHAT", "00000002", "Risposta", "00000001"),
                                   echomail("LINUX.ITA", "00000003", "Kernel nuovo"),
                                   netmail("Ciao Mario"),
                                   echomail("NO.SUCH.AREA", "00000004", "Altrove")}));
  // Written outside "in" and removed once zipped, so the inbound holds this packet just as the
  // bundle's member 0000cccc.pkt.
  platform::testing::writeHostFile("member.tmp",
                                   packetOf({echomail("LINUX.ITA", "00000005", "Altro kernel"),
                                             netmail("Come va?")}));
  const bool bundled = exchange::writeZipBundle(std::filesystem::absolute("in/0000bbbb.mo0").string(), "0000cccc.pkt",
                                                "member.tmp");
  std::filesystem::remove("member.tmp");
  // The bundle arrived after the packet.
  std::filesystem::last_write_time("in/0000bbbb.mo0",
                                   std::filesystem::last_write_time("in/0000aaaa.pkt") + std::chrono::seconds(1));
  if (!bundled) std::fprintf(out, "the bundle could not be written\n");
  return bundled;
}

namespace {

// Adds one entry per message, with "(none)" for a message that has no MSGID, so the size of the
// set is also the message count. An unreadable header adds nothing.
void readOutboundPacket(const std::string& path, std::multiset<std::string>& msgids) {
  std::string bytes = platform::testing::readHostFile(path);
  // `bytes` stays alive as a named local because the reader is given a pointer into it.
  exchange::PacketReader reader =
      exchange::memoryPacketReader({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  exchange::PacketHeader header;
  exchange::PackedMessage m;
  if (!reader.readHeader(header)) return;
  while (reader.next(m)) msgids.insert(std::string(msgbase::controlValue(m.text, "MSGID:").value_or("(none)")));
}

}  // namespace

// If the base ends with a ProgramExit, the error is kept and the counts stop at that area, but the
// directories are still examined.
ExchangeState exchangeState(std::FILE* out) {
  namespace fs = std::filesystem;
  ExchangeState state;
  msgbase::Base base;
  base.out = base.err = out;
  try {
    msgbase::openBase(base, msgbase::kWholeBase);
    for (int area = 0; area < kAreasWithMail; ++area) {
      state.messages.push_back(msgbase::messageCountOf(base, area));
      // Unsent means the local attribute is set and the sent status is not. Areas beyond 2, such
      // as the notes, are left out of this count.
      for (const msgbase::CompleteMessage& m : exchange::testing::storedMessages(base, area))
        if ((m.header.attributes & msgbase::kAttrLocal) && !(m.status & msgbase::kStatusSent) &&
            (area == 0 || area == 1 || area == 2))
          ++state.unsentLocalMail;
    }
    msgbase::closeAreaTable(base);
  } catch (const platform::ProgramExit& exit) {
    state.error = exit.errorText();
  }
  // With an error code, a missing "out" or "in" gives an empty walk instead of an exception.
  std::error_code error;
  // Filled completely by the first walk before the second consults it: directory order is
  // unspecified, so a bundle can turn up before the flow file that lists it.
  std::set<std::string> listed;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator("out", error)) {
    const std::string path = e.path().string();
    if (e.is_regular_file() && path.ends_with(".out")) readOutboundPacket(path, state.outboundMsgids);
    if (!e.is_regular_file() || !path.ends_with(".flo")) continue;
    const std::string lines = platform::testing::readHostFile(path);
    for (size_t start = 0, end; start < lines.size(); start = end + 1) {
      end = lines.find('\n', start);
      // A last line without a newline ends at the end of the file; `start` then becomes size + 1
      // and the loop stops.
      if (end == std::string::npos) end = lines.size();
      // The first character of a line is a mark, not part of the path: "^/a/b.mo0" has start 0 and
      // end 9, so substr(1, 8) gives "/a/b.mo0". Normalizing makes it comparable with the absolute
      // paths built in the second walk.
      const std::string bundle = fs::path(lines.substr(start + 1, end - start - 1)).lexically_normal().string();
      listed.insert(bundle);
      fs::create_directories("unpacked");
      exchange::ExtractedBundle packets = exchange::extractPackets(bundle, "unpacked/");
      if (!packets.ok) state.leftovers.push_back(bundle + " (" + packets.error + ")");
      for (const std::string& packet : packets.packets) readOutboundPacket(packet, state.outboundMsgids);
      // Removed after each bundle, once its packets are read, so the next one unpacks into an
      // empty directory.
      fs::remove_all("unpacked");
    }
  }
  // Besides raw packets, flow files and the bundles they list, the outbound holds nothing.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator("out", error)) {
    const std::string path = e.path().string();
    if (e.is_regular_file() && !path.ends_with(".out") && !path.ends_with(".flo") &&
        !listed.contains(fs::absolute(e.path()).lexically_normal().string()))
      state.leftovers.push_back(path);
  }
  // These paths start with "in/", the prefix by which expectExportFinished passes over them.
  for (const fs::directory_entry& e : fs::recursive_directory_iterator("in", error))
    if (e.is_regular_file() && e.path().filename() != ".toss.lock") state.leftovers.push_back(e.path().string());
  return state;
}

// Sets the boss up again with other archiver words and leaves one message already waiting in a raw
// packet.
bool makeRawPacketExport(std::FILE* out) {
  CommandOutcome outcome = runQuorvex({"setfriend", "0", "2", "332", "100", "0", "", ""}, out);
  if (outcome.code != 0) {
    std::fprintf(out, "setfriend: %s\n", outcome.errorText.c_str());
    return false;
  }
  // The file name is the boss's net and node in hexadecimal: 332 is 014c and 100 is 0064. The
  // addresses run from point to boss, the reverse of packetOf. This message adds one to the
  // outbound, which `waitingBefore` in expectExportFinished has to cover.
  platform::testing::writeHostFile(
      "out/014c0064.out", exchange::testing::packetBytes({echomail("IT.CHAT", "0000ffff", "In attesa")}, "",
                                                         {2, 332, 100, 7}, {2, 332, 100, 0}));
  return true;
}

void expectImportFinished(const ExchangeState& state) {
  EXPECT_EQ(state.error, "");
  // Compares whole vectors, so a base that failed part way, with fewer areas counted, fails here
  // too.
  EXPECT_EQ(state.messages, std::vector<int>(std::begin(kMessagesAfterImport), std::end(kMessagesAfterImport)));
  for (const std::string& file : state.leftovers) ADD_FAILURE() << "left behind: " << file;
}

void expectExportFinished(const ExchangeState& state, int waitingBefore) {
  EXPECT_EQ(state.error, "");
  EXPECT_EQ(state.unsentLocalMail, 0);
  // The total alone would miss one message lost while another is doubled; the loop below catches
  // that by counting each MSGID.
  EXPECT_EQ(state.outboundMsgids.size(), size_t(kMessagesExported + waitingBefore));
  for (const std::string& msgid : state.outboundMsgids)
    EXPECT_EQ(state.outboundMsgids.count(msgid), 1u) << msgid << " is in the outbound more than once";
  for (const std::string& file : state.leftovers)
    if (!file.starts_with("in/")) ADD_FAILURE() << "left behind: " << file;
}

// True for just these three kinds of finding; any other kind returns false.
bool leftByAStoppedWrite(const msgbase::CheckFinding& finding) {
  using msgbase::FindingKind;
  return finding.kind == FindingKind::unindexedText || finding.kind == FindingKind::damagedTextEnd ||
         finding.kind == FindingKind::unclosedTextFile;
}

// The process stays inside "point" afterwards. The template is its sibling, so the recursive copy
// does not take in itself.
void SamplePointTest::SetUp() {
  std::filesystem::create_directory("point");
  std::filesystem::current_path("point");
  ASSERT_TRUE(makeSamplePoint(devNull_.stream()));
  std::filesystem::copy(".", "../template", std::filesystem::copy_options::recursive);
}

void SamplePointTest::keepAsTemplate() {
  // The old template goes first: a recursive copy without an overwrite option fails on files that
  // exist, and stale files would otherwise survive.
  std::filesystem::remove_all("../template");
  std::filesystem::copy(".", "../template", std::filesystem::copy_options::recursive);
}

void SamplePointTest::restore() {
  // Empties the directory without removing it, since it is the current one; files a test added
  // disappear as well.
  for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
  std::filesystem::copy("../template", ".", std::filesystem::copy_options::recursive);
}

}  // namespace reliability
