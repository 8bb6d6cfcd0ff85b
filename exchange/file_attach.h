// A netmail flagged "file attach" on its way out: the lines of the flow file
// that send its files with it, and its subject as sent.
//
// Each file the subject names (msgbase/attached_files.h) becomes a line with
// its absolute path, so that no name is ever taken for a mark: "^" before it
// when the subject asked for the file to be deleted once sent, "#" when it
// asked for it to be cut to nothing, else none, and the file stays as it is.
// A path that holds a control character (a line end would split the line)
// does not go. The subject as sent holds the files' own names, separated by
// blanks: what the other side finds in its inbound, without the directories
// of this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace msgbase {
struct Base;
}

namespace exchange {

struct OutgoingAttach {
  std::vector<std::string> flowLines;
  std::string subject;  // CP437
  std::string problem;  // why it cannot go now ("report.zip missing"); empty when it can
};

OutgoingAttach outgoingAttach(const msgbase::Base& base, std::string_view subject);

}  // namespace exchange
