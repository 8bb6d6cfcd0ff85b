#include "exchange/arrived_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "exchange/host_files.h"
#include "exchange/import_message.h"
#include "exchange/inbound_names.h"
#include "msgbase/base.h"
#include "msgbase/base_lock.h"
#include "msgbase/open_area.h"
#include "msgbase/area_files.h"
#include "msgbase/message_fetch.h"
#include "msgbase/message_index.h"
#include "msgbase/outgoing_message.h"
#include "msgbase/record_append.h"
#include "platform/charsets.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"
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

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first, second;
  return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace

std::string moveIntoDirectory(const std::string& from, const std::string& directory, const std::string& name,
                              std::string& why, const std::function<bool(const std::string&)>& placed) {
  const std::string plain = plainArrivedName(name);
  for (int n = 0; n < 10000; ++n) {
    const std::string target = directory + (n == 0 ? plain : numberedName(plain, n));
    // A link is made only under a free name, so nothing there is written over.
    bool there = ::link(from.c_str(), target.c_str()) == 0;
    if (!there && errno == EEXIST) {
      // Linked there by a run stopped before it removed the file from the inbound: only that is left to do.
      if (!sameFile(from, target)) continue;
      there = true;
    }
    if (!there) {
      // Another file system, or one without links: a copy made under a free name.
      there = copyToNewFile(from, target);
      if (!there && errno == EEXIST) continue;
    }
    if (!there) {
      why = std::strerror(errno);
      return "";
    }
    if (!placed(target)) {
      ::unlink(target.c_str());
      why = "what arrived cannot be noted";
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

bool noteArrival(const std::string& list, const ArrivedFile& file) {
  platform::File out = platform::File::openHost(list, platform::FileMode::append);
  std::string record = file.name;
  record += '\0';
  record += file.keptAs;
  record += '\0';
  return out && out.write(record.data(), record.size()) && out.sync() && out.close();
}

std::vector<ArrivedFile> readArrivals(const std::string& list) {
  std::vector<ArrivedFile> files;
  platform::File in = platform::File::openHost(list, platform::FileMode::read);
  if (!in) return files;
  std::string bytes;
  char block[4096];
  for (size_t got; (got = in.read(block, sizeof block)) > 0;) bytes.append(block, got);
  if (in.readFailed()) return files;  // it stays for a run that can read it
  // Whole records only; the same file noted twice (a stopped run) counts once.
  size_t at = 0;
  for (;;) {
    const size_t nameEnd = bytes.find('\0', at);
    const size_t keptEnd = nameEnd == std::string::npos ? nameEnd : bytes.find('\0', nameEnd + 1);
    if (keptEnd == std::string::npos) break;
    ArrivedFile file{bytes.substr(at, nameEnd - at), bytes.substr(nameEnd + 1, keptEnd - nameEnd - 1)};
    if (std::none_of(files.begin(), files.end(), [&](const ArrivedFile& f) { return f.keptAs == file.keptAs; }))
      files.push_back(std::move(file));
    at = keptEnd + 1;
  }
  return files;
}

namespace {

// True when the last message of the area is one from quorvex with `subject`
// whose text holds `body`.
bool lastMessageIs(msgbase::OpenArea& area, int count, const std::string& subject, const std::string& body) {
  if (count <= 0) return false;
  msgbase::Result<msgbase::FetchedMessage> last = area.fetch(count - 1);
  return last && last->fromName == "quorvex" && last->subject == subject && last->text.find(body) != std::string::npos;
}

// The message count and text offset noted in `place`, if any.
std::optional<msgbase::OpenArea::AppendPosition> notedPlace(const std::string& place) {
  const std::optional<std::string> text = readHostText(place);
  if (!text) return std::nullopt;
  long long count = -1, offset = -1;
  if (std::sscanf(text->c_str(), "%lld %lld", &count, &offset) != 2 || count < 0 || offset < 0) return std::nullopt;
  return msgbase::OpenArea::AppendPosition{int(count), int64_t(offset)};
}

}  // namespace

std::string postArrivalNotice(msgbase::Base& base, const std::vector<ArrivedFile>& files, const std::string& place) {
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
  const std::string stored = msgbase::outgoingBody(body);
  msgbase::Result<msgbase::CompleteMessage> complete = msgbase::buildOutgoingMessage(base, message, stored);
  if (!complete) return complete.refusal().text;
  // Written here for the user alone: never sent out.
  complete->header.attributes = uint16_t(complete->header.attributes & ~msgbase::kAttrLocal);

  msgbase::Result<msgbase::BaseLock> lock = msgbase::lockArea(base, areas.netmail);
  if (!lock) return lock.refusal().text;
  msgbase::Result<msgbase::OpenArea> area = msgbase::OpenArea::open(base, areas.netmail);
  if (!area) return area.refusal().text;
  area->guardAgainstDamage();
  msgbase::Result<msgbase::OpenArea::AppendPosition> at = area->appendPosition();
  if (!at) return at.refusal().text;
  if (lastMessageIs(*area, at->count, message.subject, stored)) return "";
  const std::optional<msgbase::OpenArea::AppendPosition> noted = notedPlace(place);
  if (noted && noted->count == at->count && noted->nextTextOffset < at->nextTextOffset) {
    area->rewindText(noted->nextTextOffset);  // over the text record of a store that was stopped
  } else if (!replaceHostFile(place, platform::format("%d %lld\n", at->count, (long long)at->nextTextOffset), 0644)) {
    return "its place cannot be noted";
  }
  // Not in the personal-mail journal, whose record would be a second step a stopped run could leave undone.
  msgbase::AppendPlace last;
  last.noteInJournal = false;
  msgbase::Result<int> appended = area->append(msgbase::encodeRecord(*complete), last);
  if (!appended) return appended.refusal().text;
  return area->flush() ? "" : "it cannot be put on the disk";
}

}  // namespace exchange
