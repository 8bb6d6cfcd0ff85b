// The files of a point that hold a password or carry one: the friend table
// and the link settings in the base, the mailer's configurations in the
// point's directory, and the packets and bundles waiting in the outbound
// (each carries its packet password) with the file requests (the files'
// passwords). They are made readable by the user
// alone; the check names those that others may read.
#pragma once

#include <string>
#include <vector>

namespace msgbase {
struct Base;
}

namespace exchange {

// Host paths of the point's secret files that its group or anyone may read.
std::vector<std::string> secretFilesReadableByOthers(msgbase::Base& base);

}  // namespace exchange
