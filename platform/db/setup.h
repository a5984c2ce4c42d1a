// Making a fresh data file: every table, the stored queries, the one
// 系统参数 row, the first operator and the seed rows of the ticket values.
#pragma once

#include <string>

namespace db {

struct NewDataFile {
  std::string unit_name;          // 系统参数.单位名称
  std::string operator_name;      // the first row of 检斤员
  std::string operator_password;  // kept only as make_stored_password's form
  std::string data_password = "kqm3857";
  bool older_schema = false;  // the older build's file: no 品种表.场地扣量, no 收购数据表.粮食价款
};

// Writes a new data file at `path` (mode 0600). Refuses a path that exists
// (also a dangling link); builds the file under a temporary name in the same
// folder and moves it into place only when it is complete, so a failure
// leaves nothing behind. False with a reason in `error`.
bool create_data_file(const std::string& path, const NewDataFile& fresh, std::string* error);

}  // namespace db
