/*
 * Reads the data file's password from config.ini, treating an empty program folder as the current
 * directory.
 */
#include "platform/db/settings.h"

#include "platform/ini/ini.h"

namespace db {

std::string data_file_password(const std::string& program_folder) {
  std::string folder = program_folder.empty() ? std::string(".") : program_folder;
  if (folder.back() != '/') folder.push_back('/');
  return ini::read_key(folder + "config.ini", "数据文件", "密码", kDefaultDataFilePassword);
}

}  // namespace db
