// The open message base of one process: the node configuration, the origin
// table, the area-table window and the log, with the streams that confirmations
// and errors go to and the clock the log and the writer read. Every operation of
// the library takes it explicitly.
#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "msgbase/area_files.h"
#include "msgbase/area_table.h"
#include "msgbase/base_lock.h"
#include "msgbase/log.h"
#include "msgbase/node_config.h"
#include "msgbase/origin_table.h"
#include "msgbase/pointers.h"
#include "msgbase/record_append.h"

namespace msgbase {

// The local time of this machine.
std::tm localTimeNow();

struct Base {
  NodeConfig node;
  OriginTable origins;
  OriginTable originsAsRead;  // the origin table as last read or written, for saveOrigins
  AreaTable areas;
  LogState log;
  std::FILE* out = stdout;  // confirmations and listings
  std::FILE* err = stderr;  // warnings
  std::function<std::tm()> now = localTimeNow;
  uint64_t areaFileChanges = 0;  // counted by noteAreaFilesChanged
  uint64_t changesOfAnyArea = 0;  // of those, the ones noted without an area
  std::unordered_map<int, uint64_t> changesOfArea;  // and the ones noted for an area
  AreaFiles recentArea;          // the files of the area last read by fetchMessage
  AppendFiles appendedArea;      // the files of the area last appended to by appendRecord
  HeldJournal journal;           // "DestPtr.Vyn", held open for appendJournalRecord
  BaseLocks locks;               // the locks this process holds on the base (base_lock.h)
  // What a text field of the base becomes inside the texts written on `out`
  // (shownField); unset, the field goes as it is. A program that shows `out`
  // on a terminal sets it, so that the field's control bytes, line ends and
  // bells included, are shown there and never obeyed.
  std::string (*fieldOnOut)(std::string_view field) = nullptr;
};

// A text field of the base (a description, a tag, an origin, a name, a path)
// as the listings and confirmations put it into their texts on base.out.
std::string shownField(const Base& base, std::string_view field);
template <size_t N>
std::string shownField(const Base& base, const platform::FixedText<N>& field) {
  return shownField(base, field.str());
}

// What openBase loads.
enum BaseKind {
  kWholeBase = 0,       // node configuration, origin table, area table
  kNodeConfigOnly = 1,
  kOriginTableOnly = 2,
  kAreaTableOnly = 3,
};

// The DOS name of a base file: baseDir followed by the name.
std::string baseFile(const Base& base, std::string_view name);

// Loads the parts of the base named by kind, from "NodeInfo.Cfg" in the current
// directory and the files in baseDir. A missing node configuration or origin
// table ends the program with exit code 2; area-table errors with 15 or 16.
// Before the area table is opened, a purge that was stopped after its commit
// is finished (purge_commit.h).
void openBase(Base& base, int kind);

inline constexpr std::string_view kNodeConfigFileName = "NodeInfo.Cfg";

// What "NodeInfo.Cfg" holds once the node configuration is saved: the record,
// followed by the tail of a longer file.
std::vector<uint8_t> nodeConfigFileBytes(const Base& base);

// Writes the node configuration to "NodeInfo.Cfg" (a longer file keeps its
// tail), creating it when missing; unless quiet, first prints "Writing
// NodeInfo.Cfg...". The new file replaces the old one only once it is whole.
void saveNodeConfig(Base& base, bool quiet);

}  // namespace msgbase
