// The statements of the shell's own tables: the operators (检斤员) and their
// passwords, the vehicle types (车种表) and the unit name (系统参数).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace db {
class Connection;
}

namespace shell::operators {

// The operators' names, in the order the data file gives them; empty when
// the query fails.
std::vector<std::string> operator_names(db::Connection& db);

// The stored form of an operator's password; nullopt when there is no such
// operator (or the query failed).
std::optional<std::string> stored_password(db::Connection& db, const std::string& name);

// A new operator with its password in the stored form. False when the
// password cannot be stored (the system gives no salt) or the insert fails;
// nothing is written then.
bool insert_operator(db::Connection& db, const std::string& name, const std::string& password);

// Renames `old_name` to `name`; a non-empty password replaces the stored
// one, an empty one keeps it. False (nothing written) on any failure.
bool update_operator(db::Connection& db, const std::string& old_name, const std::string& name,
                     const std::string& password);

// How many operators other than `name` there are; nullopt when the count
// fails.
std::optional<long long> count_other_operators(db::Connection& db, const std::string& name);

bool delete_operator(db::Connection& db, const std::string& name);

// The vehicle types of 车种表.
std::vector<std::string> vehicle_types(db::Connection& db);
bool insert_vehicle_type(db::Connection& db, const std::string& name);
bool delete_vehicle_type(db::Connection& db, const std::string& name);

// 系统参数.单位名称; "" when the file has no such row.
std::string unit_name(db::Connection& db);
// The same, telling a failed query (nullopt) from a file without the row ("").
std::optional<std::string> read_unit_name(db::Connection& db);

}  // namespace shell::operators
