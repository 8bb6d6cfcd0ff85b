/*
 * Separates the standard options from a program's own arguments and changes into the chosen
 * directory. takeStandardOptions() only records what it finds, errors included; the caller must
 * look at request and error before it calls enterPointDirectory(), which checks neither.
 */
#include "platform/standard_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/format.h"
#include "platform/program_exit.h"

namespace platform {
namespace {

constexpr std::string_view kPointOption = "--point";

// What one word asks for: nothing (not a standard option), a request, or the
// point's directory (with or without its value in the same word).
enum class Word { other, help, version, point, pointWithValue };

Word classify(std::string_view word) {
  if (word == "--help" || word == "-h") return Word::help;
  if (word == "--version") return Word::version;
  if (word == kPointOption) return Word::point;
  // The eighth character must be "=", so "--pointless" stays an ordinary word.
  if (word.size() > kPointOption.size() && word.substr(0, kPointOption.size() + 1) == "--point=")
    return Word::pointWithValue;
  return Word::other;
}

}  // namespace

StandardOptions takeStandardOptions(std::vector<std::string>& arguments, bool leadingOnly) {
  StandardOptions options;
  std::vector<std::string> kept;
  bool optionsOver = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    const Word kind = optionsOver ? Word::other : classify(word);
    switch (kind) {
      case Word::other:
        kept.push_back(word);
        // With leadingOnly, the first ordinary word ends the search: in "post --help" both words
        // are kept.
        if (leadingOnly) optionsOver = true;
        break;
      case Word::help:
        // The first request wins; "--version --help" asks for the version.
        if (options.request == StandardRequest::run) options.request = StandardRequest::help;
        break;
      case Word::version:
        if (options.request == StandardRequest::run) options.request = StandardRequest::version;
        break;
      case Word::point:
        // The next word is taken as the directory without being classified, even if it looks like
        // an option.
        if (i + 1 < arguments.size()) options.pointDirectory = arguments[++i];
        if (options.pointDirectory.empty()) options.error = "--point needs the point's directory";
        break;
      case Word::pointWithValue:
        options.pointDirectory = word.substr(kPointOption.size() + 1);
        break;
    }
  }
  // Must wait until the loop is over, because word refers into arguments.
  arguments = std::move(kept);
  // The fallback also runs after an error, so a filled pointDirectory does not mean that the
  // options were right. A variable set to nothing counts as unset.
  if (options.pointDirectory.empty()) {
    const char* fromEnvironment = std::getenv(kPointEnvironmentVariable);
    if (fromEnvironment) options.pointDirectory = fromEnvironment;
  }
  return options;
}

void enterPointDirectory(const StandardOptions& options, std::string_view program) {
  if (options.pointDirectory.empty()) return;
  if (::chdir(options.pointDirectory.c_str()) != 0)
    throw ProgramExit(2, format("%.*s: cannot use the point directory %s: %s\n", int(program.size()), program.data(),
                                options.pointDirectory.c_str(), std::strerror(errno)));
}

}  // namespace platform
