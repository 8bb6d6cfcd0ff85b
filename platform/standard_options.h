// The options that every program of the package takes besides its own
// arguments: --help (or -h), --version, and the point's directory.
//
// The point's directory is where a program finds NodeInfo.Cfg and the files
// beside it, and where it works: "--point DIR" (or "--point=DIR") names it, or
// else the environment variable VELLUMOR_POINT; without either it is the
// current directory. The programs change into it before they open anything,
// so every name they use keeps meaning what it means in the point's home.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr const char* kPointEnvironmentVariable = "VELLUMOR_POINT";

enum class StandardRequest { run, help, version };

struct StandardOptions {
  StandardRequest request = StandardRequest::run;
  std::string pointDirectory;  // empty: the current directory
  std::string error;           // a standard option given wrong: its complaint
};

// Takes the standard options out of `arguments` (the words after the program
// name). With `leadingOnly` only the words before the first other one count
// as options: the rest belong to a command and are data, whatever they say.
// The point's directory falls back to VELLUMOR_POINT.
StandardOptions takeStandardOptions(std::vector<std::string>& arguments, bool leadingOnly);

// Changes into the point's directory when one is named. Ends the program with
// exit code 2 and "PROGRAM: cannot use the point directory DIR: REASON" when
// it cannot, before anything has been opened.
void enterPointDirectory(const StandardOptions& options, std::string_view program);

}  // namespace platform
