// DOS file names on a case-sensitive host file system.
//
// The programs name their files the DOS way ("NodeInfo.Cfg", "MSG\MPTR000a.VYN",
// "C:\POINT\IN\", "MsgTmp."): case-insensitive, separated by backslashes, maybe
// with a drive and with a trailing dot that means "no extension". Every open goes
// through hostPath(), which finds the file that such a name means here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Turns a DOS name into a host path.
//
// The name is split on "\" and "/"; each component is matched against the
// entries of the directory reached so far, without regard to ASCII case. An exact
// match wins; among several case variants the first in byte order wins, so the
// choice is stable. A component that does not exist keeps the spelling the
// program gave it (without a trailing dot), so a file being created gets the
// program's name inside the existing directories that the name resolved to.
// A leading drive ("C:") is dropped and the rest is taken from "/"; a relative
// name is resolved from the current directory and stays relative.
std::string hostPath(std::string_view dosName);

// True when the name spells a host path as it stands (forward slashes only, no
// drive, no trailing dots, no "." or "..", no empty component but a leading
// one): when it names an existing entry, hostPath gives it back unchanged.
bool spellsHostPath(std::string_view name);

// True when the name is a bare drive such as "C:", which DOS treats as an
// existing directory.
bool isBareDrive(std::string_view dosName);

}  // namespace platform
