#include "platform/report/data_source.h"

#include <algorithm>

namespace report {

std::shared_ptr<const Table> DataSource::fetch_shared(const std::string& connection, const std::string& sql,
                                                     std::string* error) {
  auto table = std::make_shared<Table>();
  if (fetch(connection, sql, table.get())) return table;
  if (error) *error = "查询没有结果";
  return nullptr;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

ConnectionInfo parse_connection_string(std::string_view connection) {
  ConnectionInfo info;
  std::size_t i = 0;
  while (i < connection.size()) {
    // key
    std::size_t key_end = i;
    while (key_end < connection.size() && connection[key_end] != '=' && connection[key_end] != ';')
      ++key_end;
    const std::string_view key = trim(connection.substr(i, key_end - i));
    if (key_end >= connection.size() || connection[key_end] == ';') {
      i = key_end + 1;  // a bare word such as "ODBC"
      continue;
    }
    // value: up to the next ";" or, when it opens with "{", up to its "}"
    std::size_t j = key_end + 1;
    while (j < connection.size() && (connection[j] == ' ' || connection[j] == '\t')) ++j;
    std::string value;
    if (j < connection.size() && connection[j] == '{') {
      ++j;
      while (j < connection.size()) {
        if (connection[j] == '}') {
          if (j + 1 < connection.size() && connection[j + 1] == '}') {
            value += '}';
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        value += connection[j++];
      }
      while (j < connection.size() && connection[j] != ';') ++j;
    } else {
      std::size_t end = j;
      while (end < connection.size() && connection[end] != ';') ++end;
      value = std::string(trim(connection.substr(j, end - j)));
      j = end;
    }
    i = j + 1;
    if (same_name(key, "DBQ")) {
      std::replace(value.begin(), value.end(), '\\', '/');
      info.path = value;
      info.valid = !value.empty();
    } else if (same_name(key, "PWD")) {
      info.password = value;
    }
  }
  return info;
}

}  // namespace report
