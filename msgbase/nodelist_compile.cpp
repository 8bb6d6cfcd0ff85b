#include "msgbase/nodelist_compile.h"

#include <algorithm>

#include "msgbase/base.h"
#include "msgbase/nodelist_index.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/format.h"

namespace msgbase {
namespace {

constexpr const char* kKeptNodes = "NodeList.Txt";
constexpr const char* kKeptPoints = "PointLst.Txt";

std::optional<std::string> readKept(const Base& base, const char* name) {
  platform::File file = openNodelistFile(baseFile(base, name));
  if (!file) return std::nullopt;
  const int64_t size = file.size();
  if (size < 0) return std::nullopt;
  std::string text(size_t(size), '\0');
  if (!file.readExact(text.data(), text.size())) return std::nullopt;
  return text;
}

// Says when a list's first line states a check value other than its own.
void checkValue(CompileReport& report, const std::string& name, const ListHeader& header) {
  if (!header.stated)
    report.lines.push_back(platform::format("%s: the first line states no check value\n", name.c_str()));
  else if (!header.matches()) {
    report.checkValueWrong = true;
    report.lines.push_back(platform::format(
        "%s: the first line states the check value %05u, the list gives %05u: it was changed or damaged\n",
        name.c_str(), unsigned(*header.stated), unsigned(header.computed)));
  }
}

// Keeps `text` under the base file `name`. A text that is the file `file` as it
// stands is kept as a second name of that file, when the file system gives
// one: nothing is copied, and nothing is done when it is kept already.
bool keepList(const Base& base, const char* name, std::string_view text, const std::string& file) {
  const std::string kept = baseFile(base, name);
  if (!file.empty()) {
    const std::string target = platform::hostPath(kept);
    if (platform::sameHostFile(file, target)) return true;
    const std::string partial = target + ".new";
    platform::removeHost(partial);
    if (platform::linkHost(file, partial)) {
      platform::removeHost(target);
      if (platform::renameHost(partial, target)) return true;
      platform::removeHost(partial);
    }
  }
  return replaceNodelistFile(kept, {text});
}

CompileReport refused(CompileReport report, std::string why) {
  report.ok = false;
  report.lines.push_back(why + "; nothing was compiled\n");
  return report;
}

}  // namespace

CompileReport compileNodelists(const Base& base, const std::vector<ListText>& lists) {
  CompileReport report;
  const ListText* nodelist = nullptr;
  std::vector<const ListText*> points, differences;
  for (const ListText& list : lists) {
    switch (listKindOf(list.text)) {
      case ListKind::nodes:
        if (nodelist) return refused(report, list.name + ": a second nodelist in one run");
        nodelist = &list;
        break;
      case ListKind::points: points.push_back(&list); break;
      case ListKind::difference: differences.push_back(&list); break;
    }
  }

  // The nodelist of the run as given, or the one kept, or what the
  // differences made of either.
  std::string_view nodes;
  std::string made;
  bool nodesChanged = false;
  if (nodelist) {
    checkValue(report, nodelist->name, readListHeader(nodelist->text));
    nodes = nodelist->text;
    nodesChanged = true;
  } else if (std::optional<std::string> kept = readKept(base, kKeptNodes)) {
    made = std::move(*kept);
    nodes = made;
  }

  // Each difference edits the list of the week before its own.
  std::stable_sort(differences.begin(), differences.end(), [](const ListText* a, const ListText* b) {
    return listDay(a->text) < listDay(b->text);
  });
  for (const ListText* difference : differences) {
    if (nodes.empty()) return refused(report, difference->name + ": there is no nodelist to apply it to");
    DiffOutcome applied = applyNodeDiff(nodes, difference->text);
    if (!applied.ok) {
      return refused(report, platform::format("%s: it does not apply to the nodelist of day %d (it edits day %d): %s",
                                              difference->name.c_str(), listDay(nodes), listDay(difference->text),
                                              applied.error.c_str()));
    }
    const ListHeader header = readListHeader(applied.text);
    if (!header.matches())
      return refused(report, platform::format("%s: the nodelist it makes does not give the check value its first "
                                              "line states (%05u, found %05u)",
                                              difference->name.c_str(), unsigned(header.stated.value_or(0)),
                                              unsigned(header.computed)));
    report.lines.push_back(
        platform::format("%s: the nodelist is now of day %d\n", difference->name.c_str(), header.day));
    made = std::move(applied.text);
    nodes = made;
    nodesChanged = true;
  }

  std::string pointText;
  if (!points.empty()) {
    for (const ListText* list : points) {
      checkValue(report, list->name, readListHeader(list->text));
      pointText += list->text;
      // The EOF byte of one list would end the next one.
      while (!pointText.empty() && pointText.back() == char(kNodelistEof)) pointText.pop_back();
      if (!pointText.empty() && pointText.back() != '\n') pointText += "\r\n";
    }
  } else if (std::optional<std::string> kept = readKept(base, kKeptPoints)) {
    pointText = std::move(*kept);
  }
  if (nodes.empty() && pointText.empty()) return refused(report, "no nodelist and no point list");

  int skipped = 0, skippedPoints = 0;
  std::vector<NodeEntry> entries = parseNodeList(nodes, &skipped);
  // Every point list counts its own lines: the first line of each is a comment.
  for (NodeEntry& e : parseNodeList(pointText, &skippedPoints)) entries.push_back(e);
  report.day = nodes.empty() ? -1 : listDay(nodes);
  if (!writeNodelistIndex(base, entries, report.day))
    return refused(report, "the index " + nodelistIndexName(base) + " cannot be written");
  const std::string given = nodelist && differences.empty() ? nodelist->file : std::string();
  if ((nodesChanged && !keepList(base, kKeptNodes, nodes, given)) ||
      (!points.empty() && !replaceNodelistFile(baseFile(base, kKeptPoints), {pointText})))
    report.lines.push_back("the lists cannot be kept beside the index: the next difference needs its nodelist again\n");
  if (skipped + skippedPoints > 0)
    report.lines.push_back(platform::format("%d lines are no entries and were left out\n", skipped + skippedPoints));
  report.entries = entries.size();
  report.lines.push_back(platform::format("%zu entries compiled, nodelist of day %d\n", entries.size(), report.day));
  report.ok = true;
  return report;
}

}  // namespace msgbase
