// Recognising a data file and checking its password, before anything in it
// is trusted or changed.
#pragma once

#include <string>

struct sqlite3;

namespace db {

// True when the file exists, is a regular file and starts with the header of
// an SQLite file in rollback-journal mode. Reads 100 bytes; never writes.
bool looks_like_data_file(const std::string& path, std::string* why = nullptr);

// True when the open file carries our format mark and `password` matches the
// hash kept in it. Reads only.
bool check_data_file_password(sqlite3* db, const std::string& password, std::string* why = nullptr);

// make_stored_password(password), or the form this process already made for
// the same password (hashing is slow on purpose). Throws as it does.
std::string stored_password_for(const std::string& password);

// Writes the hash of `password` into the file (the setup and the
// compaction's target).
bool store_data_file_password(sqlite3* db, const std::string& password, std::string* why = nullptr);

}  // namespace db
