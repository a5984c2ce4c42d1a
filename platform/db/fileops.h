// Small file steps of the setup and the compaction: temporary files beside
// the data file, syncing, and the moves that put a finished file in place.
#pragma once

#include <string>

namespace db::fileops {

std::string folder_of(const std::string& path);
std::string base_name(const std::string& path);

// Creates an empty file of mode 0600 in the folder of `beside`, named by the
// rule of the program's temporary files (text::temporary_file_template) for
// the base name of `beside` and `tag` (lower-case letters). Empty on failure.
std::string make_temp_beside(const std::string& beside, const char* tag);

bool sync_file(const std::string& path);
bool sync_folder(const std::string& folder);

// Removes a file; true also when there was none.
bool remove_if_present(const std::string& path);

// Moves `from` to `to` in the same folder; fails when `to` exists.
bool move_no_replace(const std::string& from, const std::string& to);
// Moves `from` over `to` atomically.
bool move_replace(const std::string& from, const std::string& to);

// The file a path leads to: the path itself unless it is a symbolic link,
// else the full path of the file at the end of its links; empty when the
// link leads nowhere. A file put in place by a rename must be put over this
// one, or the rename would replace the link and leave its target stale.
std::string resolve_links(const std::string& path);

// True when something (a file, a folder, a link, even a dangling one) is there.
bool something_at(const std::string& path);

}  // namespace db::fileops
