// The introduction of the manual that "quorvex manual" prints, shared by the
// manual page.
#pragma once

namespace quorvex {

inline constexpr const char* kManualTitle = "QUORVEX - creates and configures the message base of a FidoNet point";

// Paragraphs separated by an empty line; lines end where the manual breaks them.
inline constexpr const char* kManualText =
    "Each run carries out one command in the point's directory, where it finds\n"
    "NodeInfo.Cfg; the base files are in the base directory that NodeInfo.Cfg names.\n"
    "The point's directory is the current one unless \"--point DIR\" before the\n"
    "command word, or else the environment variable VELLUMOR_POINT, names another.\n"
    "Command words are matched without regard to case. Arguments that hold blanks\n"
    "are written in double quotes. Numbers are read the usual way: leading blanks,\n"
    "an optional sign and the digits up to the first other character (\"12abc\" is 12,\n"
    "\"abc\" is 0). Directory and file names are DOS names: a backslash or a slash\n"
    "separates them, case does not matter. Where the terminal speaks UTF-8, the\n"
    "arguments are stored in code page 437 and the output is shown in UTF-8.\n"
    "\n"
    "Wrong or missing arguments print the usage of the command and end with exit\n"
    "code 1 without changing anything. Exit codes: 0 done; 1 a refused argument or\n"
    "a damaged base; 2 a missing NodeInfo.Cfg or base, or a refused directory, file\n"
    "or program name; 15 and 16 errors of the area table.";

}  // namespace quorvex
