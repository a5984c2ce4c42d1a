// Compaction of the data file (the maintenance window's last step after a
// clearing), on SQLite's VACUUM INTO.
#pragma once

#include <string>

namespace db {

enum CompactResult {
  kCompactDone = 0,        // the file at `path` is the compacted copy
  kCompactNoEngine = 1,    // no database engine connection could be made
  kCompactFailed = 2,      // not a data file, a wrong password, or the copy failed
  kCompactFileError = 3,   // a file step (temporary file, journal, rename) failed
};

// Compacts the data file at `path` in place. The source is opened with
// `password` when `source_has_password`, else with the empty password; the
// result carries `password` (the empty one when it is empty).
//
// The compacted copy is written to a new file of mode 0600 in the data file's
// folder, synced, and put in place by an atomic rename after a stale
// "-journal" beside the data file has been removed; until that rename the
// data file is untouched, and the temporary file is deleted on every
// outcome. A `path` that is a symbolic link compacts the file it leads to,
// in that file's folder, and leaves the link as it is. Call it with every
// connection to the file closed.
int compact_database_file(const std::string& path, const std::string& password, bool source_has_password);

}  // namespace db
