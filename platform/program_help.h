// What a program says of itself: the short usage of --help, the line of
// --version, and its manual page. All three come from one ProgramHelp, so
// the manual cannot say other than the program.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A term and what it means: an option, a variable, a file, a command.
struct HelpEntry {
  std::string term;
  std::string text;
};

// A further section of a manual page: a paragraph, then its entries.
struct ManSection {
  std::string title;  // upper case, as manual pages have them
  std::string text;   // paragraphs separated by an empty line; may be empty
  std::vector<HelpEntry> entries;
};

struct ProgramHelp {
  std::string name;     // "vellumor"
  std::string version;  // "1.05"
  std::string summary;  // one line, without a full stop: the NAME line of the manual
  std::vector<std::string> synopsis;  // the argument forms, without the program name
  std::string description;            // paragraphs separated by an empty line
  std::vector<HelpEntry> options;     // the program's own; the standard ones follow
  std::vector<HelpEntry> environment; // besides VELLUMOR_POINT
  std::vector<HelpEntry> files;
  std::string exitStatus;
  std::string helpNote;               // a last line of --help before the pointer to the manual
  std::vector<ManSection> sections;   // only in the manual, after OPTIONS
};

// The options and variable that every program takes (standard_options.h).
std::vector<HelpEntry> standardOptionEntries();
std::vector<HelpEntry> standardEnvironmentEntries();

// --help: usage lines, the summary, the options and where to read more.
void writeHelp(std::FILE* out, const ProgramHelp& help);
// --version: "NAME VERSION".
void writeVersion(std::FILE* out, const ProgramHelp& help);
// The manual page in the man(7) macros, section 1, in UTF-8.
void writeManPage(std::FILE* out, const ProgramHelp& help, std::string_view date);

// The standard options of a program's command line (standard_options.h),
// taken out of `arguments`: --help and --version print their text on
// standard output and give exit code 0; a standard option given wrong ends the
// program with exit code 1; otherwise the program changes into the point's
// directory and nothing is given, and the program goes on.
std::optional<int> handleStandardOptions(std::vector<std::string>& arguments, bool leadingOnly,
                                         const std::function<ProgramHelp()>& help);

}  // namespace platform
