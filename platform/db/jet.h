// The Jet dialect adapter: turns one statement written for the Access (Jet)
// engine into the SQLite statement with the same meaning.
//
// Rewritten, outside string literals, quoted names and comments:
//   #2024-3-5#, #2024/03/05#, #2024-3-5 8:07:09#  -> '2024-03-05 00:00:00' ...
//   [name]                                        -> "name"
//   TRUE / FALSE (any case)                       -> 1 / 0
//   SELECT [DISTINCT] TOP n ...                   -> SELECT ... LIMIT n
//   DELETE * FROM t                               -> DELETE FROM t
//   @@IDENTITY                                    -> last_insert_rowid()
//   ALTER TABLE t ADD [COLUMN] c <Jet type>       -> the station's column form
//   dateDiff('d', col, #d#) = 0 / <= 0 / >= 0      -> the same day range on col
//     (also with Now() for the date): an index on the column serves it; see
//     rewrite_day_ranges in jet.cpp for exactly which forms
//   one trailing ";"                              -> dropped
// datediff, Now() and round are SQL functions of the connection
// (platform/db/functions.h), so they pass unchanged.
//
// Refused (nullopt with a reason): a second statement, an unterminated
// literal, a date literal that is not year-first or not a real date, TOP n
// PERCENT, TOP inside a compound select, named parameters (:a, @a, $a) and
// numbered ones (?1): statements take their values through "?" only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db {

enum class StatementKind { Select, Insert, Update, Delete, Other };

struct JetStatement {
  std::string sql;
  StatementKind kind = StatementKind::Other;
  // The statement names a table or view (by its text, outside literals).
  bool mentions(std::string_view name) const;
};

std::optional<JetStatement> translate_jet(std::string_view jet, std::string* error = nullptr);

// The SQLite text of a Jet statement, or nullopt when it is refused.
inline std::optional<std::string> translate_jet_sql(std::string_view jet, std::string* error = nullptr) {
  auto s = translate_jet(jet, error);
  if (!s) return std::nullopt;
  return std::move(s->sql);
}

}  // namespace db
