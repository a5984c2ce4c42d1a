#include "shell/maintenance.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/db/connection.h"
#include "platform/db/fileops.h"
#include "platform/db/snapshot.h"
#include "platform/text/text.h"
#include "shell/datafile.h"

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
  if (!db::snapshot_file(data_file, temp, why)) {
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

bool restore_data_file_from(const std::string& source, const std::string& given_data_file,
                            const std::string& password, const SchemaFact& schema, std::string* why) {
  if (source.empty() || same_file(source, given_data_file)) {
    set_why(why, "the source is the data file");
    return false;
  }
  // A data file that is a link: the file it leads to is replaced, the link
  // stays.
  const std::string data_file = fileops::resolve_links(given_data_file);
  if (data_file.empty()) {
    set_why(why, "the data file's link leads nowhere");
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
  if (!db::snapshot_file(source, temp, why)) {
    discard();
    return false;
  }
  // The bytes that will become the data file must open as one, with the
  // station's password; checked on the copy, so no later change of the
  // source can slip in between the check and the copy.
  {
    db::Connection probe;
    if (!datafile::open_data_file(probe, temp, password, schema)) {
      set_why(why, "not a station's data file with this password: " + probe.last_error());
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

void rotate_auto_backups(const std::string& program_folder, const MoveFile& move_file) {
  const MoveFile move = move_file ? move_file : MoveFile(fileops::move_no_replace);
  const std::string back = (fs::path(program_folder) / "back").string();
  const std::string stem = back + "/autoBack";
  const auto slot = [&stem](int n) { return stem + std::to_string(n); };
  struct stat st;
  if (::stat(back.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;  // back/ is never created

  // The whole copy first; until it is there no slot changes.
  const std::string temp = fileops::make_temp_beside(stem, "backup");
  if (temp.empty()) return;
  if (!db::snapshot_file((fs::path(program_folder) / "sgdat.dat").string(), temp, nullptr)) {
    fileops::remove_if_present(temp);
    return;
  }

  for (int n = 1; n <= 10; ++n) {
    if (fileops::something_at(slot(n))) continue;
    if (!move(temp, slot(n))) fileops::remove_if_present(temp);
    fileops::sync_folder(back);
    return;
  }

  // All ten taken. An autoBack0 is the oldest copy of a rotation that was
  // stopped before its last step, which is to delete it; that is done now,
  // so that no rename below replaces a file.
  if (!fileops::remove_if_present(slot(0))) {
    fileops::remove_if_present(temp);
    return;
  }
  int moved = 0;
  while (moved < 10 && move(slot(moved + 1), slot(moved))) ++moved;
  if (moved == 10 && move(temp, slot(10))) {
    fileops::sync_folder(back);
    fileops::remove_if_present(slot(0));
    fileops::sync_folder(back);
    return;
  }
  // A rename failed: every copy goes back to its slot, the new one is dropped.
  for (int j = moved; j >= 1; --j) move(slot(j - 1), slot(j));
  fileops::remove_if_present(temp);
  fileops::sync_folder(back);
}

std::vector<std::string> remove_stray_temporaries(const std::string& program_folder) {
  std::vector<std::string> removed;
  for (const std::string sub : {"", "back", "票据"}) {
    const std::string folder = sub.empty() ? program_folder : program_folder + "/" + sub;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (!text::is_temporary_file_name(name)) continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
      if (::unlink(path.c_str()) == 0) removed.push_back(sub.empty() ? name : sub + "/" + name);
    }
    ::closedir(dir);
  }
  std::sort(removed.begin(), removed.end());
  return removed;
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
