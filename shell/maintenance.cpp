#include "shell/maintenance.h"

#include <filesystem>
#include <system_error>

#include "platform/db/connection.h"
#include "platform/db/fileops.h"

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

void rotate_auto_backups(const std::string& program_folder) {
  const fs::path folder(program_folder);
  const fs::path data_file = folder / "sgdat.dat";
  const std::string stem = (folder / "back" / "autoBack").string();
  const auto slot = [&stem](int n) { return fs::path(stem + std::to_string(n)); };
  std::error_code ignored;

  for (int n = 1; n <= 10; ++n) {
    if (!fs::exists(slot(n), ignored)) {
      fs::copy_file(data_file, slot(n), fs::copy_options::overwrite_existing, ignored);
      return;
    }
  }
  for (int j = 1; j <= 10; ++j) fs::rename(slot(j), slot(j - 1), ignored);
  fs::copy_file(data_file, slot(10), fs::copy_options::overwrite_existing, ignored);
  fs::remove(slot(0), ignored);
}

}  // namespace shell

namespace shell {

const std::vector<ClearingStep>& outbound_clearing_steps() {
  static const std::vector<ClearingStep> steps = {{"delete * from 检斤出库单 ", "清空-检斤出库单-失败"},
                                                  {"delete * from 出库检质", "清空-出库检质-失败"},
                                                  {"delete * from 已改出库单", "清空-已改出库单-失败"}};
  return steps;
}

const std::vector<ClearingStep>& purchase_clearing_steps() {
  // The three rows with nothing but a 参数名 keep these columns present in
  // the stored queries of a file without tickets. Sellers and payments stay.
  static const std::vector<ClearingStep> steps = {
      {"delete * from 收购数据表 ", "请除-收购数据表-失败"},
      {"delete * from 收购数据扩展表", "清除-收购扩展数据表-失败"},
      {"insert into 收购数据扩展表(参数名) values('等级')", "清除失败"},
      {"insert into 收购数据扩展表(参数名) values('水分')", "清除失败"},
      {"insert into 收购数据扩展表(参数名) values('水分扣量')", "清除失败"}};
  return steps;
}

}  // namespace shell
