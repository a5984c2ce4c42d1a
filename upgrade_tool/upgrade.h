// The upgrade of a data file written by the older build: the columns the
// newer schema has and the older files lack (db::schema::newer_only_columns)
// are added as the last columns of their tables, all in one transaction, and
// the log tells per table what was done.
#pragma once

#include <functional>
#include <string>

#include "platform/db/connection.h"
#include "platform/db/schema.h"

namespace upgrade_tool {

// The log's fixed texts; its lines end with CR LF.
inline constexpr const char* kNoFileLog = "数据库文件不存在";
inline constexpr const char* kStartLine = "开始升级数据库表...\r\n";
// Followed by the folder and CR LF.
inline constexpr const char* kInUseLog = "站点程序正在使用此数据库文件，请先退出它再升级：";

// The data file proposed in a folder: <folder>/sgdat.dat.
std::string data_file_in(const std::string& folder);

// The statement that adds one column, in the Jet dialect ("alter table 品种表
// add column 场地扣量 double"); the adapter makes it the station's number
// column, as a fresh file has it.
std::string add_column_statement(const db::schema::NewerColumn& column);

// Upgrades the data file at `path`, opened on `database` with `password`:
// - no regular file there: the log is "数据库文件不存在";
// - a station runs in the file's folder (it holds the folder's lock,
//   db::FolderLock): the log is kInUseLog and the folder, and the file is
//   not opened; the lock is held from here to the end of the upgrade;
// - the file does not open: the start line and "打开数据库文件<path>失败!";
// - else the start line, then one line per table: "<table>已有<column>",
//   "修改<table>完成" or "修改<table>失败".
// An earlier connection of `database` is closed first; the new one stays
// open. The file is either upgraded whole or left byte for byte as it was.
// `show` gets the log each time it changes, the start line before the work
// begins. Returns the final log.
std::string upgrade_data_file(db::Connection& database, const std::string& path, const std::string& password,
                              const std::function<void(const std::string& log)>& show = {});

}  // namespace upgrade_tool
