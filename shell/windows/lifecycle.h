// How a run of the station begins and ends: the lock on its program folder,
// the exit question and the stop sequence (which makes the rolling backup of
// the data file).
#pragma once

#include <string>

class QWidget;

namespace shell {

class Station;

// The first line of the message that refuses a second start on a folder.
inline constexpr const char* kAlreadyRunning = "本程序已在运行，不能重复启动。";

// Takes the lock on the program folder for the run (Station::folder_lock),
// the first step of the start: one station per folder, and only the holder
// may sweep the folder's temporaries or open its data file. When another
// run holds it: the message kAlreadyRunning + "\n" + the folder, titled
// "错误消息"; when no lock can be taken (a folder that cannot be written):
// the open failure's message ("打开数据库文件" + path + "失败!"), as the
// data file could not be written there either. False then: the start ends
// having opened and removed nothing.
bool hold_program_folder(Station& station);

// The exit question "确认退出吗？" (Yes/No, question icon, no title); any
// answer but No runs stop_station. True when the program is ending.
bool confirm_and_exit(Station& station, QWidget* parent = nullptr);

// Closes every recordset and the data file, makes the rolling backup,
// releases the program folder and ends the program (Station::end_program).
// Runs once per run.
void stop_station(Station& station);

}  // namespace shell
