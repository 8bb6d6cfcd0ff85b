// The archive library that packs and unpacks bundles, loaded at run time on
// the first bundle of a run: most commands never handle one, and loading the
// library with what it depends on would cost every start of the program.
//
// The library is the one the build found (its name is fixed at build time);
// its functions are reached through the table below, named as the library
// names them.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <string>

namespace exchange {

#define VELLUMOR_ARCHIVE_FUNCTIONS(X)                                                                        \
  X(archive_read_new) X(archive_read_free) X(archive_write_new) X(archive_write_free) X(archive_entry_new)   \
  X(archive_entry_free) X(archive_set_error) X(archive_error_string) X(archive_write_set_format_zip)         \
  X(archive_write_set_bytes_in_last_block) X(archive_write_open) X(archive_write_header) X(archive_write_data) \
  X(archive_write_close) X(archive_entry_set_pathname) X(archive_entry_set_size) X(archive_entry_set_filetype) \
  X(archive_entry_set_perm) X(archive_entry_set_mtime) X(archive_read_support_format_zip) X(archive_read_support_format_all)                    \
  X(archive_read_support_filter_none) X(archive_read_set_read_callback) X(archive_read_set_seek_callback)    \
  X(archive_read_set_callback_data) X(archive_read_open1) X(archive_read_next_header) X(archive_read_data)   \
  X(archive_entry_pathname) X(archive_entry_filetype) X(archive_entry_hardlink) X(archive_entry_symlink)     \
  X(archive_entry_size_is_set) X(archive_entry_size)

struct ArchiveLibrary {
#define VELLUMOR_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
  VELLUMOR_ARCHIVE_FUNCTIONS(VELLUMOR_ARCHIVE_MEMBER)
#undef VELLUMOR_ARCHIVE_MEMBER
};

// The library, loaded the first time it is asked for and kept for the rest of
// the run; nothing when it cannot be loaded, and then `why` says why.
const ArchiveLibrary* archiveLibrary(std::string& why);

}  // namespace exchange
