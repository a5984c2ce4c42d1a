// The file steps of the data maintenance window: copying the data file out,
// putting a backup in its place, and closing and reopening the data file
// around a change of the file.
#pragma once

#include <string>

class QWidget;

namespace shell {

class Station;

// Closes every connection of the program to the data file: the station's
// recordsets and connection, and whatever registered in
// Station::close_other_connections.
void close_data_file(Station& station);

// Opens the station's data file again with the password setting. When it
// does not open: the message "打开数据库文件" + path + "失败!" titled
// "错误消息", then the end of the program (Station::end_program). The stop
// sequence does not run then: its rolling backup would put a copy of a file
// that does not open into back/ and could push the oldest good copy out.
// False when the program is ending.
bool reopen_data_file(Station& station, QWidget* parent = nullptr);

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

}  // namespace shell
