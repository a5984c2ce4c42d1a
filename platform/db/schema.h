// The data file's schema: its tables, and the small table of our own
// (`station_meta`) that marks a file as a data file, holds the hash of its
// password and counts the changes of the derived views (views.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>


namespace db::schema {

// How a column stores its values (see column_declaration).
enum class ColumnKind { Text, Number, Integer, Boolean, DateTime, Autonumber };

// The column as the station declares it; `name` is used quoted.
//   Text       TEXT COLLATE NOCASE (compared without case, as Jet did)
//   Number     REAL, refusing a text that is not a number
//   Integer    INTEGER, refusing a text or a fraction
//   Boolean    BOOLEAN 1/0, never NULL (a NULL written becomes false)
//   DateTime   DATETIME text 'YYYY-MM-DD HH:MM:SS' (text order = time order)
//   Autonumber INTEGER PRIMARY KEY AUTOINCREMENT (never reuses a number)
// The declared type words (BOOLEAN, DATETIME, REAL, INTEGER, TEXT) are what
// the connection reads a column's type from.
std::string column_declaration(std::string_view name, ColumnKind kind);

// The kind of a Jet column type name (DOUBLE, TEXT, YESNO, DATETIME, ...).
std::optional<ColumnKind> jet_type_kind(std::string_view jet_type);

// A name in double quotes, inner quotes doubled.
std::string quote_name(std::string_view name);
// A text in single quotes, inner quotes doubled.
std::string quote_text(std::string_view text);

// station_meta keys.
inline constexpr const char* kMetaTable = "station_meta";
inline constexpr const char* kMetaFormat = "format";
inline constexpr const char* kMetaPasswordHash = "password_hash";
inline constexpr const char* kMetaViewGeneration = "view_generation";
inline constexpr const char* kFormatValue = "station-data-1";

// Tables whose names the station's statements and views share.
inline constexpr const char* kTicketTable = "收购数据表";
inline constexpr const char* kExtensionTable = "收购数据扩展表";
inline constexpr const char* kParameterTable = "参数名表";

// Every table, index and trigger of a data file, station_meta included
// (without its password row). `older` leaves out 品种表.场地扣量 and
// 收购数据表.粮食价款, as the older build's files lack them.
std::vector<std::string> schema_statements(bool older);

// The columns the newer schema has and the older build's files lack, in
// table order: 品种表.场地扣量 and 收购数据表.粮食价款. The setup tool leaves
// them out of an older file, the upgrade tool adds them, and the older build
// knows it works without them.
struct NewerColumn {
  std::string table;
  std::string column;
};
std::vector<NewerColumn> newer_only_columns();

}  // namespace db::schema
