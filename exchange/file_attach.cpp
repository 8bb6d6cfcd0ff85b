/*
 * Turns the subject of a file attach into flow file lines and the subject to send, or, if its
 * files have a problem, into the reason alone, with no lines, so that an attach is never half
 * listed.
 */
#include "exchange/file_attach.h"

#include "msgbase/attached_files.h"
#include "platform/charsets.h"
#include "platform/locale_charset.h"

namespace exchange {

OutgoingAttach outgoingAttach(const msgbase::Base& base, std::string_view subject) {
  OutgoingAttach attach;
  const std::vector<msgbase::AttachedFile> files = msgbase::attachedFiles(base, subject);
  if (std::optional<std::string> problem = msgbase::attachProblem(files)) {
    attach.problem = *problem;
    return attach;
  }
  const platform::Charset locale = platform::localeCharset();
  for (const msgbase::AttachedFile& f : files) {
    const char* mark = f.after == msgbase::AfterSending::remove     ? "^"
                       : f.after == msgbase::AfterSending::truncate ? "#"
                                                                    : "";
    attach.flowLines.push_back(mark + f.hostPath);
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, which keeps the whole path;
    // "/p/docs/notes.txt" gives "notes.txt".
    const std::string name = f.hostPath.substr(f.hostPath.rfind('/') + 1);
    if (!attach.subject.empty()) attach.subject += ' ';
    attach.subject += platform::userTextToCp437(name, locale, platform::TextUse::field).text;
  }
  return attach;
}

}  // namespace exchange
