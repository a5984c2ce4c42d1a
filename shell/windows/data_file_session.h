// Opening the station's data file at start, and closing and reopening it
// around a change of the file (a restore, a compaction).
#pragma once

#include <string>

class QWidget;

namespace shell {

class Station;

// The second line of the refusal of an older build's data file.
inline constexpr const char* kOlderSchemaLine = "这是旧版程序的数据文件，请先用 upgrade_tool 把它升级到本程序。";

// Opens the station's data file with the password setting, as this build
// needs it (datafile::open_data_file with the build's SchemaFact). False
// when it is refused; `message` then holds the text that says so:
// "打开数据库文件" + path + "失败!", for an older build's file followed by a
// line that names the upgrade tool.
bool open_station_data_file(Station& station, std::string* message);

// Closes every connection of the program to the data file: the station's
// recordsets and connection, and whatever registered in
// Station::close_other_connections.
void close_data_file(Station& station);

// Opens the station's data file again (open_station_data_file). When it
// does not open: its message titled "错误消息", then the end of the program
// (Station::end_program). The stop
// sequence does not run then: its rolling backup would put a copy of a file
// that does not open into back/ and could push the oldest good copy out.
// False when the program is ending.
bool reopen_data_file(Station& station, QWidget* parent = nullptr);

}  // namespace shell
