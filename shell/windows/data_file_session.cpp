/*
 * Closes and opens the data file for a Station, keeping the two kinds of failure apart: opening
 * only returns a text, while reopening shows that text and ends the program. Both go through one
 * opening call, so a reopened file is accepted on the same terms as at the start.
 */
#include "shell/windows/data_file_session.h"

#include "platform/ui/dialogs.h"
#include "shell/datafile.h"
#include "shell/windows/station.h"

namespace shell {

void close_data_file(Station& station) {
  for (const auto& close_other : station.close_other_connections) {
    if (close_other) close_other();
  }
  station.database.close_all_recordsets();
  station.database.close();
}

bool open_station_data_file(Station& station, std::string* message) {
  datafile::Refusal refusal = datafile::Refusal::None;
  if (datafile::open_data_file(station.database, station.data_file_path(), station.data_file_password,
                               station.variants.get<SchemaFact>(), &refusal))
    return true;
  std::string text = "打开数据库文件" + station.data_file_path() + "失败!";
  if (refusal == datafile::Refusal::OlderSchema) text += std::string("\n") + kOlderSchemaLine;
  if (message) *message = std::move(text);
  return false;
}

bool reopen_data_file(Station& station, QWidget* parent) {
  std::string refused;
  if (open_station_data_file(station, &refused)) return true;
  station.dialogs().message_box(refused, "错误消息", ui::Buttons::Ok, ui::Icon::None, parent);
  // Set before end_program, so that a main window closing during the shutdown neither asks the
  // exit question nor enters stop_station's backup.
  station.stopped = true;
  if (station.end_program) station.end_program();
  return false;
}

}  // namespace shell
