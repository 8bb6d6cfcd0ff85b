// Arbitrary texts stored as one message of a netmail, an echomail or a local
// area, then fetched whole: the addresses are worked out from the control
// lines, the origin line and the gateway lines of a text the fuzzer writes, and
// every field must stay within what a reader keeps.
//
// Input layout: byte 0 picks the area, byte 1 the storage method, then the 14
// header bytes, the date, addressee, sender and subject (pieces of up to 80
// bytes each), then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "msgbase/area_table.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/message_record.h"
#include "msgbase/pack.h"
#include "platform/dos_path.h"
#include "platform/program_exit.h"

namespace {

constexpr int kAreas = 3;  // 0 netmail, 1 echomail, 2 local

void appendText(std::string& out, std::string_view text) {
  out.append(text.substr(0, text.find('\0')));
  out.push_back('\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  msgbase::Base& base = fuzz::sharedBase(
      "message_fetch_fuzz", {{0, "netmail", "#NETMAIL"}, {1, "echo", "FUZZ.ECHO"}, {2, "local", "#LOCAL"}});
  base.node.akas[0].address = {2, 332, 100, 7};
  base.node.akas[0].domain.assign("fidonet");
  fuzz::InputReader input(data, size);
  const int area = input.byte() % kAreas;
  const bool packed = input.byte() & 1;
  std::string record(input.piece(msgbase::kMessageHeaderSize));
  record.resize(msgbase::kMessageHeaderSize, '\0');
  record[0] = char(packed ? msgbase::kMethodPacked : msgbase::kMethodPlain);
  record[1] = 0;
  for (int field = 0; field < 4; ++field) appendText(record, input.piece(80));
  std::string_view text = input.rest();
  if (packed) {
    std::string packedText;
    msgbase::packText(text.substr(0, msgbase::kMaxUnpackedText), packedText);
    record += packedText;
  } else {
    appendText(record, text);
  }
  record.append(2, '\0');

  msgbase::IndexRecord index;
  index.status = msgbase::kStatusStored;
  uint8_t indexBytes[msgbase::kIndexRecordSize];
  index.store(indexBytes);
  fuzz::writeFile(platform::hostPath(msgbase::indexFileName(base, area)),
                  {reinterpret_cast<const char*>(indexBytes), sizeof indexBytes});
  fuzz::writeFile(platform::hostPath(msgbase::textFileName(base, area)), record);
  msgbase::noteAreaFilesChanged(base);  // the files changed behind the base

  try {
    msgbase::FetchedMessage fetched = msgbase::fetchMessage(base, area, 0);
    if (fetched.date.size() > msgbase::kDateMax || fetched.toName.size() > msgbase::kNameMax ||
        fetched.fromName.size() > msgbase::kNameMax || fetched.subject.size() > msgbase::kSubjectMax ||
        fetched.text.size() > msgbase::kMaxUnpackedText)
      std::abort();
  } catch (const platform::ProgramExit& exit) {
    if (exit.exitCode() != 1) std::abort();
  }
  return 0;
}
