// Small file steps of the setup and the compaction: temporary files beside
// the data file, syncing, and the moves that put a finished file in place.
#pragma once

#include <string>

namespace db::fileops {

std::string folder_of(const std::string& path);
std::string base_name(const std::string& path);

// Creates an empty file of mode 0600 named "." + base name of `beside` +
// "." + tag + random letters, in the folder of `beside`. Empty on failure.
std::string make_temp_beside(const std::string& beside, const char* tag);

bool sync_file(const std::string& path);
bool sync_folder(const std::string& folder);

// Removes a file; true also when there was none.
bool remove_if_present(const std::string& path);

// Moves `from` to `to` in the same folder; fails when `to` exists.
bool move_no_replace(const std::string& from, const std::string& to);
// Moves `from` over `to` atomically.
bool move_replace(const std::string& from, const std::string& to);

// True when something (a file, a folder, a link, even a dangling one) is there.
bool something_at(const std::string& path);

}  // namespace db::fileops
