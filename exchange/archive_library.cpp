/*
 * Opens the shared library, looks up each listed function by name into a table of pointers, and
 * hands out that table only when every name was found.
 */
#include "exchange/archive_library.h"

#include <dlfcn.h>

namespace exchange {
namespace {

struct Loaded {
  ArchiveLibrary library;
  std::string why;  // empty once loaded
};

Loaded load() {
  Loaded loaded;
  // Resolved by the system's search, as a library linked at build time would be.
  void* handle = ::dlopen(VELLUMOR_ARCHIVE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    loaded.why = error ? error : VELLUMOR_ARCHIVE_LIBRARY " cannot be loaded";
    return loaded;
  }
  bool complete = true;
// The first missing name is the one reported; `complete` keeps later ones from overwriting it.
#define VELLUMOR_ARCHIVE_RESOLVE(name)                                                        \
  loaded.library.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));          \
  if (!loaded.library.name && complete) {                                                     \
    complete = false;                                                                         \
    loaded.why = VELLUMOR_ARCHIVE_LIBRARY " lacks " #name;                                    \
  }
  VELLUMOR_ARCHIVE_FUNCTIONS(VELLUMOR_ARCHIVE_RESOLVE)
#undef VELLUMOR_ARCHIVE_RESOLVE
  return loaded;
}

}  // namespace

const ArchiveLibrary* archiveLibrary(std::string& why) {
  // A failure is kept as well: later calls give the same reason without trying again.
  static const Loaded loaded = load();
  why = loaded.why;
  // A partly filled table stays here, so callers need not check single pointers.
  return loaded.why.empty() ? &loaded.library : nullptr;
}

}  // namespace exchange
