// The data file's password setting.
#pragma once

#include <string>

namespace db {

// The password of the data file: key "密码" of section "数据文件" in the
// config.ini of the program folder, "kqm3857" when the file, the section or
// the key is missing. A key present with an empty value means the empty
// password. Used by the station, the setup tool, the report engine and the
// upgrade tool alike.
std::string data_file_password(const std::string& program_folder);

inline constexpr const char* kDefaultDataFilePassword = "kqm3857";

}  // namespace db
