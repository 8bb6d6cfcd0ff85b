#include "exchange/arrived_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "exchange/import_message.h"
#include "exchange/inbound_names.h"
#include "msgbase/base.h"
#include "msgbase/message_index.h"
#include "msgbase/outgoing_message.h"
#include "msgbase/record_append.h"
#include "platform/charsets.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/locale_charset.h"

namespace exchange {

std::string plainArrivedName(const std::string& name) {
  std::string plain = tailOf(name, kMaxArrivedName);
  for (char& c : plain)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '/') c = '_';
  if (plain.empty() || plain[0] == '.' || plain[0] == '-') plain = "_" + plain;
  return plain;
}

std::string numberedName(const std::string& name, int n) {
  const size_t dot = name.rfind('.');
  const std::string number = "." + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + number;
  return name.substr(0, dot) + number + name.substr(dot);
}

namespace {

// Copies `from` to a new file `to`, made only when the name is free; false
// with errno EEXIST when it is taken.
bool copyToNewFile(const std::string& from, const std::string& to) {
  platform::File in = platform::File::openHost(from, platform::FileMode::read);
  if (!in) return false;
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  bool ok = true;
  char block[65536];
  for (size_t got; ok && (got = in.read(block, sizeof block)) > 0;)
    for (size_t done = 0; ok && done < got;) {
      const ssize_t n = ::write(fd, block + done, got - done);
      ok = n > 0;
      if (ok) done += size_t(n);
    }
  ok = ok && !in.readFailed() && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    const int saved = errno == EEXIST ? EIO : errno;
    ::unlink(to.c_str());
    errno = saved;
  }
  return ok;
}

}  // namespace

std::string moveIntoDirectory(const std::string& from, const std::string& directory, const std::string& name,
                              std::string& why) {
  const std::string plain = plainArrivedName(name);
  for (int n = 0; n < 10000; ++n) {
    const std::string target = directory + (n == 0 ? plain : numberedName(plain, n));
    // A link is made only under a free name, so nothing there is written over.
    bool placed = ::link(from.c_str(), target.c_str()) == 0;
    if (!placed && errno == EEXIST) continue;
    if (!placed) {
      // Another file system, or one without links: a copy made under a free name.
      placed = copyToNewFile(from, target);
      if (!placed && errno == EEXIST) continue;
    }
    if (!placed) {
      why = std::strerror(errno);
      return "";
    }
    if (!platform::removeHost(from)) {
      ::unlink(target.c_str());
      why = "it cannot be removed from the inbound";
      return "";
    }
    return target;
  }
  why = "no free name is left for it";
  return "";
}

std::string postArrivalNotice(msgbase::Base& base, const std::vector<ArrivedFile>& files) {
  const AreaDirectory areas = loadAreaDirectory(base);
  if (areas.netmail < 0) return "there is no netmail area for the message about them";
  const platform::Charset locale = platform::localeCharset();
  auto cp437 = [&](const std::string& text) {
    std::string plain = text;
    for (char& c : plain)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return platform::userTextToCp437(plain, locale, platform::TextUse::body).text;
  };
  std::string body = files.size() == 1 ? "A file arrived with the mail:\n\n" : "Files arrived with the mail:\n\n";
  // A list that would not fit in one message is cut; the import's summary and the log name every file.
  constexpr size_t kListed = 100;
  for (size_t i = 0; i < files.size() && i < kListed; ++i)
    body += cp437(files[i].name) + "\n    is kept as " + cp437(files[i].keptAs) + "\n";
  if (files.size() > kListed) body += "and " + std::to_string(files.size() - kListed) + " more (see the log)\n";
  msgbase::MessageToWrite message;
  message.area = areas.netmail;
  message.fromName = "quorvex";
  message.toName = base.node.users[0].str().empty() ? "Sysop" : base.node.users[0].str();
  message.subject = files.size() == 1 ? "1 file arrived" : std::to_string(files.size()) + " files arrived";
  message.destination = base.node.akas[0].address;
  message.attributes = msgbase::kAttrPrivate;
  message.quiet = true;
  msgbase::Result<msgbase::CompleteMessage> complete =
      msgbase::buildOutgoingMessage(base, message, msgbase::outgoingBody(body));
  if (!complete) return complete.refusal().text;
  // Written here for the user alone: never sent out.
  complete->header.attributes = uint16_t(complete->header.attributes & ~msgbase::kAttrLocal);
  msgbase::Result<int> stored = msgbase::appendRecord(base, areas.netmail, msgbase::encodeRecord(*complete));
  return stored ? "" : stored.refusal().text;
}

}  // namespace exchange
