// The data file's schema: its tables, the stored queries kept as generated
// views, and the small table of our own (`station_meta`) that marks a file
// as a data file and holds the hash of its password.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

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

// The names of the two stored queries.
inline constexpr const char* kExtensionView = "查询_扩展参数";
inline constexpr const char* kTicketView = "查询_收购数据";
inline constexpr const char* kTicketTable = "收购数据表";
inline constexpr const char* kExtensionTable = "收购数据扩展表";
inline constexpr const char* kParameterTable = "参数名表";

// Every table, index and trigger of a data file, station_meta included
// (without its password row). `older` leaves out 品种表.场地扣量 and
// 收购数据表.粮食价款, as the older build's files lack them.
std::vector<std::string> schema_statements(bool older);

// The stored queries for a set of parameter names and the ticket table's
// columns (in table order).
std::string extension_view_sql(const std::vector<std::string>& names);
std::string ticket_view_sql(const std::vector<std::string>& names,
                            const std::vector<std::string>& ticket_columns);

// The parameter names that get a column: the distinct 参数名 of the ticket
// values and every 参数名 of 参数名表, compared without ASCII case, in order
// of first appearance (参数名表 by its rows, then the values by name).
// Empty names and NULLs get no column.
bool read_parameter_names(sqlite3* db, std::vector<std::string>* names);
bool read_table_columns(sqlite3* db, std::string_view table, std::vector<std::string>* columns);

// Brings both views in step with the data: builds their text from the
// current names and replaces them when it differs from what the file holds.
// Runs in a savepoint, so inside an open transaction a rollback takes the
// new views back together with the rows that caused them.
// `changed` tells whether the views were replaced.
bool rebuild_views(sqlite3* db, bool* changed = nullptr, std::string* error = nullptr);

// The day part of one of the address texts (住址) of a ticket: 1 乡, 2 村, 3 屯.
//
// The rule, as the ticket query filters on these parts:
// - 乡 is the text ending with the first "乡" or "镇" of the address; 村 the
//   text after it ending with the next "村"; 屯 the text after that ending
//   with the next "屯". A part whose mark is missing is "" and the next part
//   is looked for from where the missing one would have started.
// - A part that starts the address drops the place names before it: it
//   begins after the last "省", "市", "县", "区" or "旗" that leaves it at
//   least two characters, so "黑龙江省五常市拉林镇红旗村三屯" gives 拉林镇,
//   红旗村, 三屯 (and "新市镇" stays whole).
// - Text after the last part found (a house number) belongs to no part.
std::string address_part(std::string_view address, int part);

}  // namespace db::schema
