// A whole copy of a data file that other processes may be writing: taken
// through SQLite's online backup, so that it is one committed state of the
// file and never a mix of two.
#pragma once

#include <string>

namespace db {

// How long a copy waits for a writer of another process to finish its
// commit before it gives up.
inline constexpr int kSnapshotBusyTimeoutMs = 5000;

// Writes a copy of the SQLite file at `source` into `target`, an existing
// empty file (a fresh temporary): the pages are copied under a read lock of
// the source, so the copy holds exactly the transactions committed before
// it began. The copy is then synced and checked (PRAGMA quick_check); its
// header is the source's (rollback journal). The source is only read and
// keeps everything in it, its password hash included.
//
// False, with a reason in `why`, when the source is not an SQLite file in
// rollback-journal mode, a writer holds it longer than `busy_timeout_ms`, a
// write fails (a full disk), the sync fails or the check does not pass;
// `target` then holds no usable copy and the caller removes it.
bool snapshot_file(const std::string& source, const std::string& target, std::string* why = nullptr,
                   int busy_timeout_ms = kSnapshotBusyTimeoutMs);

}  // namespace db
