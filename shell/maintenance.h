// The file steps of data maintenance: copying the data file out, putting a
// backup in its place, the rolling backups, and the statements that empty
// the purchase or the outbound data.
#pragma once

#include <string>
#include <vector>

namespace shell {

// Copies the data file to `target`, replacing a file there: the copy is
// written to a temporary file (mode 0600) in the target's folder, synced and
// renamed over the target, so a failure leaves the target as it was. Meant
// for an idle file (no transaction open): the rollback journal keeps it whole
// between transactions. Refuses a target that is the data file itself.
bool copy_data_file(const std::string& data_file, const std::string& target, std::string* why = nullptr);

// Puts the file `source` in place of `data_file`, which no connection may
// hold open. The source is copied to a temporary file (mode 0600) beside the
// data file and that copy must open as a data file with `password` before
// anything else happens; then a stale journal of the data file is removed
// and the copy renamed over it. On any failure the data file is untouched.
// The source is only read. Refuses the data file itself (also through a link).
bool restore_data_file_from(const std::string& source, const std::string& data_file, const std::string& password,
                            std::string* why = nullptr);

// Copies the (closed) data file of the program folder into
// back/autoBack1 ... autoBack10: into the first free slot; when all ten are
// taken, every copy moves down one slot (autoBack1 is dropped) and the copy
// becomes autoBack10. Failures are silent; the folder back is never created.
void rotate_auto_backups(const std::string& program_folder);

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
