// How a run of the station ends: the exit question and the stop sequence
// (which makes the rolling backup of the data file).
#pragma once

#include <string>

class QWidget;

namespace shell {

class Station;

// The exit question "确认退出吗？" (Yes/No, question icon, no title); any
// answer but No runs stop_station. True when the program is ending.
bool confirm_and_exit(Station& station, QWidget* parent = nullptr);

// Closes every recordset and the data file, makes the rolling backup and
// ends the program (Station::end_program). Runs once per run.
void stop_station(Station& station);

}  // namespace shell
