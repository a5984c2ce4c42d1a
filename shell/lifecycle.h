// How a run of the station ends: the exit question, the stop sequence and
// the rolling backup of the data file.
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

// Copies the (closed) data file of the program folder into
// back/autoBack1 ... autoBack10: into the first free slot; when all ten are
// taken, every copy moves down one slot (autoBack1 is dropped) and the copy
// becomes autoBack10. Failures are silent; the folder back is never created.
void rotate_auto_backups(const std::string& program_folder);

}  // namespace shell
