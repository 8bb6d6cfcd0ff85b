#include "msgbase/area_files.h"

#include <array>

#include "msgbase/base.h"

namespace msgbase {

using platform::File;

namespace {

// Closes both files when they belong to another area or predate a change.
void dropStale(const Base& base, AreaFiles& files, int area) {
  if (files.area == area && files.openedAtChange == base.areaFileChanges) return;
  files.index.close();
  files.text.close();
  files.area = area;
  files.openedAtChange = base.areaFileChanges;
}

Result<File*> held(File& file, const std::string& name) {
  if (!file) file = File::open(name, platform::FileMode::read);
  if (!file) return refusal(Status::damaged, "Quorvex corrupted!");
  return &file;
}

}  // namespace

void noteAreaFilesChanged(Base& base) { ++base.areaFileChanges; }

Result<File*> heldIndexFile(Base& base, AreaFiles& files, int area) {
  dropStale(base, files, area);
  return held(files.index, indexFileName(base, area));
}

Result<File*> heldTextFile(Base& base, AreaFiles& files, int area) {
  dropStale(base, files, area);
  return held(files.text, textFileName(base, area));
}

int heldMessageCount(Base& base, AreaFiles& files, int area) {
  Result<File*> index = heldIndexFile(base, files, area);
  return index ? int((*index)->size() / int64_t(kIndexRecordSize)) : 0;
}

Result<IndexRecord> readHeldIndexRecord(Base& base, AreaFiles& files, int area, int message) {
  Result<File*> index = heldIndexFile(base, files, area);
  if (!index) return index.refusal();
  if (message < 0) return refusal(Status::noSuchMessage, "the message doesn't exist");
  std::array<uint8_t, kIndexRecordSize> bytes;
  if (!(*index)->seek(int64_t(message) * int64_t(kIndexRecordSize)) || !(*index)->readExact(bytes.data(), bytes.size()))
    return refusal(Status::noSuchMessage, "I can't find the message");
  IndexRecord record;
  record.load(bytes.data());
  return record;
}

}  // namespace msgbase
