// Compiling the nodelist of the point: a nodelist, point lists and nodelist
// differences, as texts, into the index of nodelist_index.h.
//
// The nodelist and the point lists last compiled are kept beside the index
// ("NodeList.Txt", "PointLst.Txt"), so that a later run can apply the week's
// difference to the nodelist without it, and keep the point lists when only a
// nodelist comes. A run that gives a nodelist or point lists replaces the
// kept ones; differences are applied in the order of their days to the
// nodelist of the run, else to the kept one. A nodelist given as a plain file
// and compiled as it stands is kept as a second name of that file (a hard
// link) where the file system gives one, so that a compile copies nothing.
#pragma once

#include <string>
#include <vector>

#include "msgbase/nodelist_text.h"

namespace msgbase {

struct Base;

struct ListText {
  std::string name;  // as the user gave it, for the messages
  std::string text;
  // The host path of the file that holds `text` as it stands (a plain list,
  // not an archive), or empty: a nodelist kept as given is that file under a
  // second name, not a copy.
  std::string file;
};

struct CompileReport {
  bool ok = false;
  // What the run says, one line each, ending "\n": the check values that do
  // not match, the differences applied, the count compiled; on a refusal,
  // why nothing was written.
  std::vector<std::string> lines;
  bool checkValueWrong = false;  // a list's first line states another check value than its own
  int day = -1;
  size_t entries = 0;
};

CompileReport compileNodelists(const Base& base, const std::vector<ListText>& lists);

}  // namespace msgbase
