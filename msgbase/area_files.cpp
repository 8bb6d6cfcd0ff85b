/*
 * Keeps one area's index and text file open between reads, and opens them again once the base's
 * change count has moved on. The read functions go through heldIndexFile or heldTextFile, which
 * first drop stale files and then open the wanted one on demand. Code that changes area files must
 * call noteAreaFilesChanged, or later reads may return old bytes. The File pointers handed out
 * point into the caller's AreaFiles.
 */
#include "msgbase/area_files.h"


#include "msgbase/base.h"

namespace msgbase {

using platform::File;

namespace {

// Closes both files when they belong to another area or predate a change.
void dropStale(const Base& base, AreaFiles& files, int area) {
  // Both files are dropped together because they share one stamp; closing only the wanted one
  // would make the other look fresh. The read-ahead blocks go too, as they hold bytes of the old
  // files.
  if (files.area == area && files.openedAtChange == base.areaFileChanges) return;
  files.index.close();
  files.text.close();
  files.indexAhead.clear();
  files.textAhead.clear();
  files.area = area;
  files.openedAtChange = base.areaFileChanges;
}

// The name is only made when the file must be opened.
template <class Name>
Result<File*> held(File& file, Name&& name) {
  if (!file) file = File::open(name(), platform::FileMode::read);
  if (!file) return refusal(Status::damaged, "Quorvex corrupted!");
  return &file;
}

}  // namespace

void noteAreaFilesChanged(Base& base) {
  ++base.areaFileChanges;
  ++base.changesOfAnyArea;
}

// Raises the shared count as well, so AreaFiles of other areas are also reopened; only
// areaChangeCounts tells the areas apart.
void noteAreaFilesChanged(Base& base, int area) {
  ++base.areaFileChanges;
  ++base.changesOfArea[area];
}

AreaChangeCounts areaChangeCounts(const Base& base, int area) {
  const auto found = base.changesOfArea.find(area);
  return {base.changesOfAnyArea, found == base.changesOfArea.end() ? 0 : found->second};
}

Result<File*> heldIndexFile(Base& base, AreaFiles& files, int area) {
  dropStale(base, files, area);
  return held(files.index, [&] { return indexFileName(base, area); });
}

Result<File*> heldTextFile(Base& base, AreaFiles& files, int area) {
  dropStale(base, files, area);
  return held(files.text, [&] { return textFileName(base, area); });
}

int heldMessageCount(Base& base, AreaFiles& files, int area) {
  Result<File*> index = heldIndexFile(base, files, area);
  // The division leaves out an incomplete record at the end of the file.
  return index ? int((*index)->size() / int64_t(kIndexRecordSize)) : 0;
}

Result<IndexRecord> readHeldIndexRecord(Base& base, AreaFiles& files, int area, int message) {
  Result<File*> index = heldIndexFile(base, files, area);
  if (!index) return index.refusal();
  if (message < 0) return refusal(Status::noSuchMessage, "the message doesn't exist");
  // The offset is computed in 64 bits so that a large message number cannot overflow; a number
  // past the end shows up as a short read.
  std::span<const uint8_t> bytes =
      files.indexAhead.at(**index, int64_t(message) * int64_t(kIndexRecordSize), kIndexRecordSize);
  if (bytes.size() < kIndexRecordSize) return refusal(Status::noSuchMessage, "I can't find the message");
  IndexRecord record;
  record.load(bytes.data());
  return record;
}

// The result refers to `files` and does not check for staleness again, so use it while `files`
// lives and before it is turned to another area.
Result<RecordBytes> heldRecordBytes(Base& base, AreaFiles& files, int area, int32_t textOffset) {
  Result<File*> text = heldTextFile(base, files, area);
  if (!text) return text.refusal();
  // Two words of capture, small enough for the function to hold without
  // allocating: a scan builds one for every message.
  return RecordBytes([&files, textOffset](size_t wanted) { return files.textAhead.at(files.text, textOffset, wanted); });
}

}  // namespace msgbase
