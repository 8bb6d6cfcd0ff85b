// What the reader checks before it opens anything or takes the terminal, so
// that a run it cannot make ends on the plain terminal at once.
#pragma once

#include <cstdio>
#include <optional>
#include <span>
#include <string>

namespace reader {

// The reader's words for a directory without a point: what is missing and
// the ways to make one or to read one elsewhere.
inline constexpr const char* kNoPointHere =
    "I cannot find NODEINFO.CFG file: this directory holds no point.\a\n"
    "Make one with vellumor-install, or with quorvex set DIR LOGFILE SIZE\n"
    "(quorvex --point POINT set ... makes it in the directory POINT); read a point\n"
    "in another directory with vellumor --point POINT.\n";

// A command line that the reader cannot take gets the usage text on `out`
// and a bell, and the exit code 1 comes back. Otherwise, a directory without
// NodeInfo.Cfg ends the program (ProgramExit, exit code 2, kNoPointHere).
// Nothing comes back when the run can go on.
std::optional<int> checkBeforeStart(std::span<const std::string> arguments, std::FILE* out);

}  // namespace reader
