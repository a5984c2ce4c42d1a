// Closing and reopening the station's data file around a change of the file
// (a restore, a compaction).
#pragma once

class QWidget;

namespace shell {

class Station;

// Closes every connection of the program to the data file: the station's
// recordsets and connection, and whatever registered in
// Station::close_other_connections.
void close_data_file(Station& station);

// Opens the station's data file again with the password setting
// (datafile::open_data_file: its tables must be there). When it does not
// open: the message "打开数据库文件" + path + "失败!" titled
// "错误消息", then the end of the program (Station::end_program). The stop
// sequence does not run then: its rolling backup would put a copy of a file
// that does not open into back/ and could push the oldest good copy out.
// False when the program is ending.
bool reopen_data_file(Station& station, QWidget* parent = nullptr);

}  // namespace shell
