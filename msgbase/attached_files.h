// The files a netmail flagged "file attach" names in its subject, and the
// attach directory that bare names are found in.
//
// The attach directory is attachDir of the node configuration; without one it
// is the subdirectory "attach" of the point's directory (the current one).
// Files that arrive from the boss are put there too.
//
// An attach's subject holds one or more names separated by blanks. A name
// with a directory in it (a slash or a backslash) is a path as typed, taken
// from the point's directory when it is relative; a bare name is a file of the
// attach directory. Both are DOS names, so case does not matter. A name that
// begins with "^" asks for the file to be deleted once it was sent, one with
// "#" for it to be cut to nothing; any other file stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

struct Base;

// The words of a subject that names files: the runs between blanks and tabs.
std::vector<std::string_view> subjectWords(std::string_view subject);
// True when the text holds a control character (a byte below 0x20, or 0x7F).
bool holdsControlCharacter(std::string_view text);

// The host path of the attach directory, without a closing slash.
std::string attachDirectory(const Base& base);

enum class AfterSending { keep, remove, truncate };

struct AttachedFile {
  std::string typed;     // the name as the subject holds it (CP437), without its mark, control bytes as "?"
  std::string hostPath;  // absolute and normal
  AfterSending after = AfterSending::keep;
  // Empty when the file is there to be sent, else why not: "missing", "not a
  // file", "cannot be read", "control characters in the name".
  std::string problem;
};

// The files the subject names, each checked on the disk.
std::vector<AttachedFile> attachedFiles(const Base& base, std::string_view subject);

// What stops an attach with this subject from going: "NAME missing" and the
// like for the first file with a problem, "no file named in the subject"
// when it names none; nothing when every file is there.
std::optional<std::string> attachProblem(const std::vector<AttachedFile>& files);

}  // namespace msgbase
