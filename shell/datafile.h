// The station's stored queries, kept as views the data file derives from its
// own rows, and the address rule one of them is built on.
//
// `查询_扩展参数` is the crosstab of the ticket values (one column per
// parameter name); `查询_收购数据` is the ticket table with the parts of the
// seller's address and the parameter columns beside it. Every program of the
// station installs them once at start (install_station_views), before it
// opens the data file; every connection then keeps them in step.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/variants.h"

struct sqlite3;

namespace db {
class Connection;
}

namespace shell::datafile {

inline constexpr const char* kExtensionView = "查询_扩展参数";
inline constexpr const char* kTicketView = "查询_收购数据";

// Installs the two views for every connection of this process.
void install_station_views();

// The tables the station cannot work without: 系统参数 (the unit name, read
// at start), 检斤员 (the login) and every other table its windows read and
// write. A file without one of them is not a station's data file.
const std::vector<std::string>& required_tables();

// Why open_data_file refused a file.
enum class Refusal {
  None,
  Unopenable,   // it does not open (missing, not a data file, another
                // password, cannot be written) or lacks a required table
  OlderSchema,  // a file of the older build for a build with the newer columns
};

// Opens the station's data file: the connection's open (a whole data file
// with this password, which can be written), and then every required table
// must be there, and every column that `schema` says this build's files
// have (the newer build: db::schema::newer_only_columns too). Otherwise the
// connection is closed again and the result is false, with the reason in
// `refusal`; the file is left as it was.
bool open_data_file(db::Connection& db, const std::string& path, const std::string& password,
                    const SchemaFact& schema = {}, Refusal* refusal = nullptr);

// The views' text for a set of parameter names and the ticket table's
// columns (in table order).
std::string extension_view_sql(const std::vector<std::string>& names);
std::string ticket_view_sql(const std::vector<std::string>& names, const std::vector<std::string>& ticket_columns);

// The parameter names that get a column: the distinct 参数名 of the ticket
// values and every 参数名 of 参数名表, compared without ASCII case, in order
// of first appearance (参数名表 by its rows, then the values by name).
// Empty names and NULLs get no column.
bool read_parameter_names(sqlite3* db, std::vector<std::string>* names);

// Brings both views in step with the data: builds their text from the
// current names and replaces them when it differs from what the file holds.
// Runs in a savepoint, so inside an open transaction a rollback takes the
// new views back together with the rows that caused them.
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

}  // namespace shell::datafile
