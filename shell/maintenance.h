// The file steps of data maintenance: copying the data file out, putting a
// backup in its place, the rolling backups, and the statements that empty
// the purchase or the outbound data.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/variants.h"

namespace shell {

// Every copy of the data file below is taken through SQLite's online backup
// (db::snapshot_file), never byte for byte: another process may commit to
// the file while it is copied, and the copy must still be one committed
// state of it. The copy goes to a temporary file (mode 0600), is synced and
// checked, and only then renamed into place; a copy that cannot be made
// whole (a writer holding the file past the timeout, a full disk, a failed
// check) replaces nothing and leaves no temporary.

// Copies the data file to `target`, replacing a file there; a failure
// leaves the target as it was. Refuses a target that is the data file
// itself.
bool copy_data_file(const std::string& data_file, const std::string& target, std::string* why = nullptr);

// Puts the file `source` in place of `data_file`, which no connection may
// hold open. The source is copied to a temporary file beside the data file
// and that copy must open as this build's data file with `password` before
// anything else happens (datafile::open_data_file with `schema`: every
// table the station needs, and the newer columns for the newer build);
// then a stale journal of the data file is removed and the copy renamed
// over it. On any failure the data file is untouched. The source is only
// read. Refuses the data file itself (also through a link). A data file
// that is a link keeps its link: the file it leads to is replaced, from a
// temporary in that file's folder.
bool restore_data_file_from(const std::string& source, const std::string& data_file, const std::string& password,
                            const SchemaFact& schema = {}, std::string* why = nullptr);

// Copies the (closed) data file of the program folder into
// back/autoBack1 ... autoBack10: into the first free slot; when all ten are
// taken, every copy moves down one slot (autoBack1 is dropped) and the copy
// becomes autoBack10. Failures are silent; the folder back is never created.
//
// No copy is ever lost on the way: the data file is first copied whole to a
// temporary file in back/, and only then are slots renamed. A
// rename that fails stops the rotation and takes the renames made so far
// back, so every copy stays; the new copy is then dropped. autoBack1 is
// deleted only once the new copy is autoBack10. A run killed half way
// leaves whole copies only (at worst an autoBack0 or a gap, which the next
// rotation fills) and a temporary that the next start removes.
//
// `move` (tests: a rename that fails at a chosen step) renames a file to a
// free name; empty: the file system's rename that never replaces a file.
using MoveFile = std::function<bool(const std::string& from, const std::string& to)>;
void rotate_auto_backups(const std::string& program_folder, const MoveFile& move = {});

// The program's own temporary files (text::is_temporary_file_name) left by
// a run that was killed while it copied, restored, compacted or wrote an
// INI file: removed from the program folder, back/ and 票据/. Only regular
// files of that naming owned by this user go; links, folders and every
// other name stay (the folder's lock file, db::kFolderLockName, too). Run
// at start, only while the program holds the folder's lock (another run's
// temporaries may be in the making) and before the data file is opened (a
// temporary's journal must not be mistaken for work in progress). The names
// removed, with their folders, for the record.
std::vector<std::string> remove_stray_temporaries(const std::string& program_folder);

// Emptying the purchase or the outbound data: the statements in order, each
// with the message shown when it fails. One transaction; the last step's
// message also stands for a failed commit.
struct ClearingStep {
  const char* sql;
  const char* failure;
};
const std::vector<ClearingStep>& purchase_clearing_steps();
const std::vector<ClearingStep>& outbound_clearing_steps();

}  // namespace shell
