#include "exchange/host_files.h"

#include <filesystem>

#include "platform/dos_file.h"

namespace exchange {

namespace fs = std::filesystem;

bool removeTree(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return true;
  bool ok = true;
  if (fs::is_directory(status))
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error))
      ok = removeTree(entry.path().string()) && ok;
  return platform::removeHost(path) && ok;
}

}  // namespace exchange
