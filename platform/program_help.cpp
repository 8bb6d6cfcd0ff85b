/*
 * Writes a program's usage, version line and manual page from one ProgramHelp, and acts on the
 * standard options at program start. The usage and the manual both draw on the same standard
 * entries, so these are worded once. Text for the manual passes through roff() on its way out,
 * while the usage prints it as it is. handleStandardOptions() ties this together: it strips the
 * arguments, answers a request, or changes the directory.
 */
#include "platform/program_help.h"

#include <string_view>

#include "platform/format.h"
#include "platform/program_exit.h"
#include "platform/standard_options.h"

namespace platform {
namespace {

// The offset at which an entry's text starts in the usage, counted with the two leading blanks.
constexpr int kHelpTermWidth = 22;

// Text as roff reads it: backslashes and minus signs escaped, and no line
// that starts with a control character.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (char c : text) {
    // The \& prints nothing but keeps a leading dot or quote from being read as a request; ".cfg"
    // becomes "\&.cfg".
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    lineStart = c == '\n';
  }
  return out;
}

// Paragraphs separated by empty lines, each one a .PP.
void writeParagraphs(std::FILE* out, std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\n\n", start);
    // The last paragraph has no empty line after it and runs to the end; start then passes the
    // size and the loop stops.
    if (end == std::string_view::npos) end = text.size();
    std::fprintf(out, ".PP\n%s\n", roff(text.substr(start, end - start)).c_str());
    start = end + 2;
  }
}

void writeEntries(std::FILE* out, const std::vector<HelpEntry>& entries) {
  for (const HelpEntry& entry : entries)
    std::fprintf(out, ".TP\n.B %s\n%s\n", roff(entry.term).c_str(), roff(entry.text).c_str());
}

void writeHelpEntries(std::FILE* out, const std::vector<HelpEntry>& entries) {
  for (const HelpEntry& entry : entries) {
    // A term of up to 19 characters shares the line with its text and leaves at least one blank:
    // "--point DIR" has 11 and is padded to 20. A longer one gets its own line, with the text
    // below at the same offset.
    if (int(entry.term.size()) + 2 < kHelpTermWidth)
      std::fprintf(out, "  %-*s%s\n", kHelpTermWidth - 2, entry.term.c_str(), entry.text.c_str());
    else
      std::fprintf(out, "  %s\n  %*s%s\n", entry.term.c_str(), kHelpTermWidth - 2, "", entry.text.c_str());
  }
}

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// unchanged.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

}  // namespace

std::vector<HelpEntry> standardOptionEntries() {
  return {
      {"--point DIR", "the point's directory (default: $VELLUMOR_POINT, else .)"},
      {"-h, --help", "show this usage and exit"},
      {"--version", "show the version and exit"},
  };
}

std::vector<HelpEntry> standardEnvironmentEntries() {
  return {{kPointEnvironmentVariable, "the point's directory, when --point does not name one"}};
}

void writeHelp(std::FILE* out, const ProgramHelp& help) {
  const char* lead = "usage: ";
  for (const std::string& form : help.synopsis) {
    std::fprintf(out, "%s%s %s\n", lead, help.name.c_str(), form.c_str());
    // As wide as "usage: ", so further forms line up under the first.
    lead = "       ";
  }
  std::fprintf(out, "\n%s %s: %s.\n\nOptions:\n", help.name.c_str(), help.version.c_str(), help.summary.c_str());
  writeHelpEntries(out, help.options);
  writeHelpEntries(out, standardOptionEntries());
  std::fprintf(out, "\nEnvironment:\n");
  writeHelpEntries(out, standardEnvironmentEntries());
  writeHelpEntries(out, help.environment);
  if (!help.helpNote.empty()) std::fprintf(out, "\n%s\n", help.helpNote.c_str());
  std::fprintf(out, "\nThe manual page tells more: man %s\n", help.name.c_str());
}

void writeVersion(std::FILE* out, const ProgramHelp& help) {
  std::fprintf(out, "%s %s\n", help.name.c_str(), help.version.c_str());
}

void writeManPage(std::FILE* out, const ProgramHelp& help, std::string_view date) {
  // A string_view need not end in a zero byte, so the date is printed with its length.
  std::fprintf(out, ".TH %s 1 \"%.*s\" \"%s %s\" \"User Commands\"\n", upper(help.name).c_str(), int(date.size()),
               date.data(), help.name.c_str(), help.version.c_str());
  std::fprintf(out, ".SH NAME\n%s \\- %s\n", roff(help.name).c_str(), roff(help.summary).c_str());
  std::fprintf(out, ".SH SYNOPSIS\n");
  // Without the .br, roff would fill the forms into one running line.
  for (const std::string& form : help.synopsis)
    std::fprintf(out, ".B %s\n%s\n.br\n", roff(help.name).c_str(), roff(form).c_str());
  std::fprintf(out, ".SH DESCRIPTION\n");
  writeParagraphs(out, help.description);
  std::fprintf(out, ".SH OPTIONS\n");
  writeEntries(out, help.options);
  writeEntries(out, standardOptionEntries());
  for (const ManSection& section : help.sections) {
    std::fprintf(out, ".SH %s\n", roff(section.title).c_str());
    writeParagraphs(out, section.text);
    writeEntries(out, section.entries);
  }
  // This heading needs no check for emptiness, since the standard variable is listed in any case;
  // FILES and EXIT STATUS are left out when they have nothing to say.
  std::fprintf(out, ".SH ENVIRONMENT\n");
  writeEntries(out, standardEnvironmentEntries());
  writeEntries(out, help.environment);
  if (!help.files.empty()) {
    std::fprintf(out, ".SH FILES\n");
    writeEntries(out, help.files);
  }
  if (!help.exitStatus.empty()) {
    std::fprintf(out, ".SH EXIT STATUS\n");
    writeParagraphs(out, help.exitStatus);
  }
}

std::optional<int> handleStandardOptions(std::vector<std::string>& arguments, bool leadingOnly,
                                         const std::function<ProgramHelp()>& help) {
  // The arguments are stripped here, before any outcome is known, so the caller is left with its
  // own words alone.
  const StandardOptions options = takeStandardOptions(arguments, leadingOnly);
  // Requests are answered before the error is looked at: "--help --point" prints the usage and
  // gives 0, although --point lacks its directory.
  if (options.request == StandardRequest::help) {
    writeHelp(stdout, help());
    return 0;
  }
  if (options.request == StandardRequest::version) {
    writeVersion(stdout, help());
    return 0;
  }
  const std::string name = help().name;
  if (!options.error.empty())
    throw ProgramExit(1, format("%s: %s; %s --help shows the usage\n", name.c_str(), options.error.c_str(), name.c_str()));
  // Comes last, so a wrong option ends the program before the directory changes. A failure here
  // throws with code 2, not 1.
  enterPointDirectory(options, name);
  return std::nullopt;
}

}  // namespace platform
