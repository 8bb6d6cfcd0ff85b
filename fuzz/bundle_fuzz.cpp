// Arbitrary bytes taken as a mail bundle: only bare packet names are written,
// all inside the directory given, and a bundle that cannot be read leaves
// nothing behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/bundle.h"
#include "fuzz/fuzz_support.h"

// Each input is extracted into an emptied directory, then the result is compared with what is
// really on disk, in both the failing and the succeeding case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  const std::string& dir = fuzz::privateDirectory("bundle_fuzz");
  // Kept beside `out`, not in it, so the bundle is not counted among the extracted files.
  const std::string bundle = dir + "/in.su0";
  const std::string out = dir + "/out/";
  // Leftovers of the previous input would otherwise be counted as this one's.
  fs::remove_all(out);
  fs::create_directories(out);
  fuzz::writeFile(bundle, std::string_view(reinterpret_cast<const char*>(data), size));

  const exchange::ExtractedBundle result = exchange::extractPackets(bundle, out);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    fuzz::require(entry.is_regular_file(), "something else than a file written");
    fuzz::require(exchange::isPacketName(entry.path().filename().string()), "a file written under another name");
  }
  if (!result.ok) {
    fuzz::require(files == 0, "a bundle that cannot be read left files");
    fuzz::require(!result.error.empty(), "a failure without its reason");
    fuzz::require(result.error.find_first_of("\r\n\x1b\a") == std::string::npos, "a reason holding controls");
  } else {
    // Fewer files than listed packets is allowed: a path listed twice counts as two packets but
    // one file. More files would mean one was written without being reported.
    fuzz::require(files == result.packets.size() || files < result.packets.size(), "files written that are not told");
    for (const std::string& packet : result.packets) {
      fuzz::require(packet.rfind(out, 0) == 0, "a packet outside the directory");
      fuzz::require(fs::is_regular_file(packet), "a packet told but not written");
    }
  }
  return 0;
}
