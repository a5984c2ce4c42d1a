#include "shell/maintenance.h"

#include <filesystem>
#include <system_error>

#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/ui/dialogs.h"
#include "shell/station.h"

namespace shell {

namespace fs = std::filesystem;
namespace fileops = db::fileops;

namespace {

void set_why(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// Both names lead to the same file (the same path, a link, a hard link).
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = fs::equivalent(a, b, ec);
  return !ec && same;
}

// Copies `source` into the empty temporary file `temp` and leaves it
// readable by the owner only, synced.
bool fill_temp(const std::string& source, const std::string& temp, std::string* why) {
  std::error_code ec;
  if (!fs::copy_file(source, temp, fs::copy_options::overwrite_existing, ec)) {
    set_why(why, "copy: " + ec.message());
    return false;
  }
  // copy_file gives the copy the source's mode; the data stays the owner's.
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
  if (ec) {
    set_why(why, "mode: " + ec.message());
    return false;
  }
  if (!fileops::sync_file(temp)) {
    set_why(why, "sync failed");
    return false;
  }
  return true;
}

}  // namespace

void close_data_file(Station& station) {
  for (const auto& close_other : station.close_other_connections) {
    if (close_other) close_other();
  }
  station.database.close_all_recordsets();
  station.database.close();
}

bool reopen_data_file(Station& station, QWidget* parent) {
  if (station.database.open(station.data_file_path(), station.data_file_password)) return true;
  station.dialogs().message_box("打开数据库文件" + station.data_file_path() + "失败!", "错误消息", ui::Buttons::Ok,
                                ui::Icon::None, parent);
  station.stopped = true;
  if (station.end_program) station.end_program();
  return false;
}

bool copy_data_file(const std::string& data_file, const std::string& target, std::string* why) {
  if (target.empty() || same_file(data_file, target)) {
    // A copy onto the open data file would replace it under its connection.
    set_why(why, "the target is the data file");
    return false;
  }
  const std::string temp = fileops::make_temp_beside(target, "backup");
  if (temp.empty()) {
    set_why(why, "no temporary file beside " + target);
    return false;
  }
  if (!fill_temp(data_file, temp, why)) {
    fileops::remove_if_present(temp);
    return false;
  }
  if (!fileops::move_replace(temp, target)) {
    set_why(why, "rename over " + target + " failed");
    fileops::remove_if_present(temp);
    return false;
  }
  fileops::sync_folder(fileops::folder_of(target));
  return true;
}

bool restore_data_file_from(const std::string& source, const std::string& data_file, const std::string& password,
                            std::string* why) {
  if (source.empty() || same_file(source, data_file)) {
    set_why(why, "the source is the data file");
    return false;
  }
  // In the data file's folder, so that the last step is an atomic rename.
  const std::string temp = fileops::make_temp_beside(data_file, "restore");
  if (temp.empty()) {
    set_why(why, "no temporary file beside the data file");
    return false;
  }
  const auto discard = [&temp] {
    fileops::remove_if_present(temp + "-journal");
    fileops::remove_if_present(temp);
  };
  if (!fill_temp(source, temp, why)) {
    discard();
    return false;
  }
  // The bytes that will become the data file must open as one, with the
  // station's password; checked on the copy, so no later change of the
  // source can slip in between the check and the copy.
  {
    db::Connection probe;
    if (!probe.open(temp, password)) {
      set_why(why, "not a data file with this password: " + probe.last_error());
      discard();
      return false;
    }
    probe.close();
  }
  fileops::remove_if_present(temp + "-journal");
  // A journal left by the old file would be played into the new one at the
  // next open.
  if (!fileops::remove_if_present(data_file + "-journal") || !fileops::move_replace(temp, data_file)) {
    set_why(why, "the data file could not be replaced");
    discard();
    return false;
  }
  fileops::sync_folder(fileops::folder_of(data_file));
  return true;
}

}  // namespace shell
