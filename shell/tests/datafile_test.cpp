// The station's stored queries, kept as views the data file derives from its
// rows, and the address rule they are built on.
#include "shell/datafile.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/db/tests/db_test_util.h"
#include "platform/db/views.h"

namespace {

using db_test::DataFileTest;
using db_test::kPassword;
using Rows = std::vector<std::vector<std::string>>;

bool has(const std::vector<std::string>& v, const std::string& x) { return std::find(v.begin(), v.end(), x) != v.end(); }

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

class Schema : public DataFileTest {
 protected:
  long long schema_version() { return count("PRAGMA schema_version"); }
};

// ---- stored queries -----------------------------------------------------------

class StoredQueries : public Schema {
 protected:
  void add_ticket(const std::string& no, const std::string& address, const std::vector<std::pair<std::string, double>>& values) {
    exec("insert into 收购数据表 (检质证号, 日期, 品名, 住址, 净重, 金额, 皮检完成) values (?, #2024-3-5 8:0:0#, '玉米', ?, 100, 200, TRUE)",
         {no, address});
    for (const auto& [name, value] : values)
      exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值, 输入) values (?, ?, ?, TRUE)", {no, name, value});
  }
};

TEST_F(StoredQueries, AFreshFileHasTheSeedColumnsAndEveryListedColumn) {
  const std::vector<std::string> cols = columns("select * from 查询_收购数据");
  for (const char* c : {"检质证号", "日期", "品名", "姓名", "身份证号", "皮检完成", "修改标志", "掺杂扣量", "净重",
                        "扣后净重", "金额", "粮食价款", "乡", "村", "屯", "等级", "水分", "水分扣量"})
    EXPECT_TRUE(has(cols, c)) << c;
  EXPECT_EQ(sorted(columns("select * from 查询_扩展参数")),
            sorted(std::vector<std::string>{"jzzh", "等级", "水分", "水分扣量"}));
  // The purchase reports run on a file without tickets.
  EXPECT_EQ(rows("SELECT count(*) as zs,a.品名, a.等级, a.水分, Sum(a.掺杂扣量) AS 掺杂扣量, Sum(a.净重) AS 净重,"
                 "Sum(a.水分扣量) AS 水分扣量,Sum(a.扣后净重) AS 扣后净重, Sum(a.金额) AS 金额 ,Sum(a.粮食价款) as 粮食价款  "
                 "FROM 查询_收购数据 AS a where datediff('d',a.日期,#2024-3-5#)=0 and 皮检完成=TRUE  GROUP BY a.品名"),
            Rows{});
  EXPECT_NE(db_.query("select top 1 等级 from 查询_收购数据"), 0);
  EXPECT_EQ(db_.query("select top 1 卸车费 from 查询_收购数据"), 0);
}

TEST_F(StoredQueries, ATicketsValuesShowInTheirColumns) {
  add_ticket("2024035001", "黑龙江省五常市拉林镇红旗村三屯12号", {{"等级", 2}, {"水分", 14.5}, {"水分扣量", 3}});
  add_ticket("2024035002", "红旗村", {{"等级", 1}});
  EXPECT_EQ(rows("select 检质证号, 乡, 村, 屯, 等级, 水分, 水分扣量, 净重 from 查询_收购数据 order by 检质证号"),
            (Rows{{"2024035001", "拉林镇", "红旗村", "三屯", "2", "14.5", "3", "100"},
                  {"2024035002", "", "红旗村", "", "1", "<null>", "<null>", "100"}}));
  // The ticket print's statement.
  const int h = db_.query(
      "SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
      "查询_扩展参数.jzzh where 检质证号='2024035001'");
  ASSERT_NE(h, 0) << db_.last_error();
  EXPECT_EQ(db_.row_count(h), 1);
  EXPECT_EQ(db_.field(h, "jzzh").as_text(), "2024035001");
  EXPECT_EQ(db_.field(h, "住址").as_text(), "黑龙江省五常市拉林镇红旗村三屯12号");
  EXPECT_EQ(db_.field(h, "等级").as_number(), 2);
  EXPECT_EQ(db_.field(h, "水分").as_text(), "14.5");
  EXPECT_EQ(db_.field(h, "水分扣量").as_number(), 3);
  db_.close_recordset(h);
  // The ticket query filters on the derived texts and the parameters.
  EXPECT_EQ(rows("select 检质证号 from 查询_收购数据 where dateDiff('d',日期,#2024-3-5#)=0 and 乡='拉林镇' and 水分>14"),
            (Rows{{"2024035001"}}));
  // History rows ("*" numbers) are tickets of their own there, never of the ticket.
  exec("update 收购数据扩展表 set 检质证号='*2024035002' where 检质证号='2024035002'");
  EXPECT_EQ(rows("select 等级 from 查询_收购数据 where 检质证号='2024035002'"), (Rows{{"<null>"}}));
  EXPECT_EQ(rows("select jzzh, 等级 from 查询_扩展参数 where jzzh like '*%'"), (Rows{{"*2024035002", "1"}}));
}

TEST_F(StoredQueries, ANewNameGetsAColumnOnEveryConnection) {
  db::Connection report;
  ASSERT_TRUE(report.open(path_, kPassword));
  EXPECT_EQ(rows_on(report, "select count(*) from 查询_收购数据"), (Rows{{"0"}}));
  add_ticket("1", "", {{"容重", 720}, {"杂质", 0.5}});
  EXPECT_TRUE(has(columns("select * from 查询_扩展参数"), "容重"));
  EXPECT_EQ(rows("select 容重, 杂质 from 查询_收购数据"), (Rows{{"720", "0.5"}}));
  // The other connection rebuilt nothing yet; its next read of the views does.
  EXPECT_EQ(rows_on(report, "select 容重, 杂质, 等级 from 查询_收购数据"), (Rows{{"720", "0.5", "<null>"}}));
  // A parameter name that no ticket has yet: a column all the same, as every
  // non-basic name is a column of the ticket query.
  exec("insert into 参数名表 (参数编号, 参数名, 输入) values ('12', '卸车费', FALSE)");
  EXPECT_EQ(rows_on(report, "select top 1 卸车费 from 查询_收购数据"), (Rows{{"<null>"}}));
  // Renamed: the new name's column comes, the old one goes with its last value.
  exec("update 参数名表 set 参数名='卸车费用' where 参数编号='12'");
  EXPECT_NE(db_.query("select 卸车费用 from 查询_收购数据"), 0);
  EXPECT_EQ(db_.query("select 卸车费 from 查询_收购数据"), 0);
  exec("delete from 收购数据扩展表 where 参数名='杂质'");
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "杂质"));
  EXPECT_EQ(report.query("select 杂质 from 查询_扩展参数"), 0);
  // Clearing the purchase data leaves the three seed columns.
  exec("delete * from 收购数据扩展表");
  for (const char* n : {"等级", "水分", "水分扣量"})
    exec("insert into 收购数据扩展表(参数名) values(?)", {n});
  EXPECT_EQ(sorted(columns("select * from 查询_扩展参数")),
            sorted(std::vector<std::string>{"jzzh", "卸车费用", "等级", "水分", "水分扣量"}));
}

TEST_F(StoredQueries, NamesThatClashWithTicketColumnsOrNeedQuoting) {
  // "金额" and "JZZH" clash with a column of the ticket or of the crosstab;
  // the others need quoting in SQL.
  add_ticket("1", "", {{"金额", 5}, {"JZZH", 6}, {"a'b\"c", 7}, {"[x]", 8}, {"Abc", 9}});
  exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值) values ('2', 'ABC', 10)");
  const std::vector<std::string> ext = columns("select * from 查询_扩展参数");
  EXPECT_TRUE(has(ext, "金额"));
  EXPECT_TRUE(has(ext, "a'b\"c"));
  EXPECT_TRUE(has(ext, "[x]"));
  EXPECT_EQ(std::count(ext.begin(), ext.end(), "jzzh"), 1);
  // Names differing only in case are one column, as Jet grouped them.
  EXPECT_EQ(std::count_if(ext.begin(), ext.end(), [](const std::string& c) { return c == "Abc" || c == "ABC"; }), 1);
  // The ticket's own 金额 shows in the ticket query.
  EXPECT_EQ(rows("select 金额, \"a'b\"\"c\", \"[x]\" from 查询_收购数据 where 检质证号='1'"), (Rows{{"200", "7", "8"}}));
  EXPECT_EQ(rows("select 金额 from 查询_扩展参数 where jzzh='1'"), (Rows{{"5"}}));
}

TEST_F(StoredQueries, AParameterNamedLikeTheTicketNumberLeavesTheTicketPrintWorking) {
  // The crosstab keys its rows by jzzh and has no 检质证号 column, so the
  // ticket print's unqualified 检质证号 names the ticket's own column.
  add_ticket("1", "", {{"检质证号", 5}, {"等级", 2}});
  EXPECT_FALSE(has(columns("select * from 查询_扩展参数"), "检质证号"));
  EXPECT_EQ(rows("SELECT 收购数据表.*, 查询_扩展参数.* FROM 收购数据表 LEFT JOIN 查询_扩展参数 ON 收购数据表.检质证号 = "
                 "查询_扩展参数.jzzh where 检质证号='1'")
                .size(),
            1u);
  EXPECT_EQ(rows("select 检质证号, 等级 from 查询_收购数据"), (Rows{{"1", "2"}}));
}

TEST_F(StoredQueries, ARolledBackNameLeavesNoColumnBehind) {
  ASSERT_TRUE(db_.begin_transaction());
  add_ticket("1", "", {{"容重", 720}});
  EXPECT_TRUE(has(columns("select * from 查询_收购数据"), "容重"));
  db_.rollback();
  EXPECT_FALSE(has(columns("select * from 查询_收购数据"), "容重"));
  // Another name committed later gets its column, the rolled-back one none.
  ASSERT_TRUE(db_.begin_transaction());
  add_ticket("2", "", {{"杂质", 1}});
  ASSERT_TRUE(db_.commit());
  const std::vector<std::string> cols = columns("select * from 查询_收购数据");
  EXPECT_TRUE(has(cols, "杂质"));
  EXPECT_FALSE(has(cols, "容重"));
  db_.close();
  ASSERT_TRUE(db_.open(path_, kPassword));
  EXPECT_TRUE(has(columns("select * from 查询_扩展参数"), "杂质"));
}

TEST_F(StoredQueries, ViewsAreRebuiltOnlyWhenTheNamesChange) {
  EXPECT_TRUE(has(columns("select * from 查询_收购数据"), "等级"));
  const long long v = schema_version();
  add_ticket("1", "", {{"等级", 1}, {"水分", 15}});  // names already known
  rows("select * from 查询_收购数据");
  rows("select * from 查询_扩展参数");
  EXPECT_EQ(schema_version(), v);
  add_ticket("2", "", {{"容重", 700}});
  rows("select * from 查询_收购数据");
  EXPECT_GT(schema_version(), v);
}

// ---- the ticket view against its former definition --------------------------

// The address rule as the view first had it, on characters (the
// reference the view's rule must agree with).
std::string former_address_part(std::string_view address, int part) {
  if (part < 1 || part > 3) return {};
  const std::u32string a = QString::fromUtf8(address.data(), static_cast<int>(address.size())).toStdU32String();
  const std::u32string marks[3] = {U"乡镇", U"村", U"屯"};
  static const std::u32string kPlaces = U"省市县区旗";
  std::size_t cursor = 0;
  for (int p = 0; p < 3; ++p) {
    std::size_t mark = std::u32string::npos;
    for (std::size_t i = cursor; i < a.size(); ++i)
      if (marks[p].find(a[i]) != std::u32string::npos) {
        mark = i;
        break;
      }
    if (mark == std::u32string::npos) {
      if (p + 1 == part) return {};
      continue;
    }
    std::size_t start = cursor;
    if (cursor == 0) {
      for (std::size_t i = mark; i-- > 0;) {
        if (kPlaces.find(a[i]) != std::u32string::npos && mark - i >= 2) {
          start = i + 1;
          break;
        }
      }
    }
    if (p + 1 == part) return QString::fromStdU32String(a.substr(start, mark + 1 - start)).toStdString();
    cursor = mark + 1;
  }
  return {};
}

void former_address_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
    return;
  }
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const std::string part = former_address_part(
      std::string_view(s, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))), sqlite3_value_int(argv[1]));
  sqlite3_result_text(ctx, part.c_str(), static_cast<int>(part.size()), SQLITE_TRANSIENT);
}

std::string sql_quoted(std::string_view s, char q) {
  std::string out(1, q);
  for (char c : s) {
    out += c;
    if (c == q) out += q;
  }
  return out + q;
}

// The ticket view as it was first defined: the ticket's columns, the three
// address parts, and one value subquery per parameter name.
std::string former_ticket_view(const std::vector<std::string>& names, const std::vector<std::string>& columns) {
  auto lower = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
  };
  std::vector<std::string> taken;
  for (const std::string& c : columns) taken.push_back(lower(c));
  auto take = [&](const std::string& n) {
    if (std::find(taken.begin(), taken.end(), lower(n)) != taken.end()) return false;
    taken.push_back(lower(n));
    return true;
  };
  std::string s = "CREATE TEMP VIEW former AS SELECT a.*";
  const char* parts[] = {"乡", "村", "屯"};
  for (int i = 0; i < 3; ++i)
    if (take(parts[i]))
      s += ", former_address_part(a.\"住址\", " + std::to_string(i + 1) + ") AS " + sql_quoted(parts[i], '"');
  for (const std::string& n : names)
    if (take(n))
      s += ", (SELECT e.\"参数值\" FROM \"收购数据扩展表\" AS e WHERE e.\"检质证号\" = a.\"检质证号\" AND e.\"参数名\" = " +
           sql_quoted(n, '\'') + ") AS " + sql_quoted(n, '"');
  return s + " FROM \"收购数据表\" AS a";
}

// Every row of a query on a raw connection, each cell as its storage class
// and bytes (a number bit for bit).
std::vector<std::vector<std::string>> raw_cells(sqlite3* db, const std::string& sql,
                                                std::vector<std::string>* names) {
  std::vector<std::vector<std::string>> out;
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  if (!st) return out;
  names->clear();
  for (int i = 0; i < sqlite3_column_count(st); ++i) names->push_back(sqlite3_column_name(st, i));
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const int type = sqlite3_column_type(st, i);
      std::string cell = std::to_string(type) + ":";
      if (type == SQLITE_INTEGER) {
        cell += std::to_string(sqlite3_column_int64(st, i));
      } else if (type == SQLITE_FLOAT) {
        const double d = sqlite3_column_double(st, i);
        char bits[sizeof d];
        std::memcpy(bits, &d, sizeof d);
        cell.append(bits, sizeof d);
      } else if (type != SQLITE_NULL) {
        const char* t = static_cast<const char*>(sqlite3_column_blob(st, i));
        cell.append(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
      }
      row.push_back(std::move(cell));
    }
    out.push_back(std::move(row));
  }
  EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return out;
}

TEST_F(StoredQueries, TheTicketViewGivesTheRowsOfItsFormerDefinition) {
  // Addresses without a mark, with several of each, with marks and place
  // names at both ends, characters of four bytes, and random ones.
  std::vector<std::string> addresses = {
      "", "五常市", "No.5 Street", "乡", "镇", "村", "屯", "屯村镇乡", "乡村屯", "拉林镇红旗村三屯",
      "黑龙江省五常市拉林镇红旗村三屯12号", "向阳乡乡政府村村委会屯屯", "镇镇镇", "市乡", "省市县区旗村",
      "新市镇新村", "双城区新市镇", "a市b区c镇d村e屯f", "哈尔滨市道里区", "𠀀市𠀁镇𠀂村𠀃屯𠀄", "市镇", "市x镇",
      "旗村屯", "五常市红旗村", "红旗村三屯", "拉林镇三屯", "乡 村 屯 ", "\t屯\n"};
  const std::vector<std::string> alphabet = {"乡", "镇", "村", "屯", "省", "市", "县", "区", "旗", "红",
                                             "旗", "拉", "林", "a", "1", " ", "𠀀", "é"};
  std::mt19937 random(20240305);
  for (int i = 0; i < 400; ++i) {
    std::string a;
    const int n = static_cast<int>(random() % 12);
    for (int k = 0; k < n; ++k) a += alphabet[random() % alphabet.size()];
    addresses.push_back(a);
  }
  // Names that need quoting, one that differs from another only in case, a
  // ticket column's name, and one no ticket has.
  const std::vector<std::string> names = {"水分", "杂\"质", "容'重", "a b", "Select", "[x]", "Abc", "ABC", "金额"};
  exec("insert into 参数名表 (参数编号, 参数名, 输入, 基本) values ('31', '卸车费', FALSE, FALSE)");
  ASSERT_TRUE(db_.begin_transaction());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const std::string no = "T" + std::to_string(i);
    // Every seventh ticket has no address, name or weights at all.
    if (i % 7 == 3) {
      exec("insert into 收购数据表 (检质证号) values (?)", {no});
    } else {
      add_ticket(no, addresses[i], {});
    }
    // Some values of some tickets; the others have none.
    for (std::size_t k = 0; k < names.size(); ++k)
      if ((i + k) % 3 == 0)
        exec("insert into 收购数据扩展表 (检质证号, 参数名, 参数值) values (?, ?, ?)",
             {no, names[k], static_cast<double>(i) / 8 + static_cast<double>(k)});
    if (i % 11 == 0) exec("insert into 收购数据扩展表 (检质证号, 参数名) values (?, '水分')", {no});  // no value
  }
  ASSERT_TRUE(db_.commit());
  // The data connection brings the views in step; a raw one then reads both.
  EXPECT_GT(rows("select * from 查询_收购数据").size(), 0u);
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  const db::DerivedViews* views = db::installed_derived_views();
  ASSERT_TRUE(views && views->register_functions);
  ASSERT_TRUE(views->register_functions(raw));
  ASSERT_EQ(sqlite3_create_function_v2(raw, "former_address_part", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                       former_address_function, nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::vector<std::string> view_names, columns;
  ASSERT_TRUE(shell::datafile::read_parameter_names(raw, &view_names));
  std::vector<std::string> dummy;
  for (const auto& row : raw_cells(raw, "SELECT name FROM pragma_table_info('收购数据表')", &dummy))
    columns.push_back(row[0].substr(2));
  const std::string former = former_ticket_view(view_names, columns);
  ASSERT_EQ(sqlite3_exec(raw, former.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);

  std::vector<std::string> new_columns, former_columns;
  const auto now = raw_cells(raw, "select * from 查询_收购数据", &new_columns);
  const auto then = raw_cells(raw, "select * from former", &former_columns);
  EXPECT_EQ(new_columns, former_columns);
  ASSERT_EQ(now.size(), then.size());
  ASSERT_EQ(now.size(), addresses.size());
  for (std::size_t r = 0; r < now.size(); ++r)
    for (std::size_t c = 0; c < now[r].size() && c < new_columns.size(); ++c)
      EXPECT_EQ(now[r][c], then[r][c]) << "row " << r << " (" << addresses[r] << "), column " << new_columns[c];
  // The same rows through the filters the ticket query puts on them.
  for (const char* filter : {" where 乡='拉林镇'", " where 村>='红'", " where \"杂\"\"质\">2", " where 屯=''"}) {
    const auto a = raw_cells(raw, std::string("select * from 查询_收购数据") + filter, &dummy);
    const auto b = raw_cells(raw, std::string("select * from former") + filter, &dummy);
    EXPECT_EQ(a, b) << filter;
  }
  sqlite3_close(raw);
}

struct AddressCase {
  const char* address;
  const char* xiang;
  const char* cun;
  const char* tun;
};

TEST(AddressParts, TheRuleTheTicketQueryFiltersBy) {
  const std::vector<AddressCase> cases = {
      {"拉林镇红旗村三屯", "拉林镇", "红旗村", "三屯"},
      {"黑龙江省五常市拉林镇红旗村三屯12号", "拉林镇", "红旗村", "三屯"},
      {"五常市向阳乡东升村", "向阳乡", "东升村", ""},
      {"红旗村三屯", "", "红旗村", "三屯"},
      {"五常市红旗村", "", "红旗村", ""},
      {"拉林镇三屯", "拉林镇", "", "三屯"},
      {"新市镇新村", "新市镇", "新村", ""},
      {"双城区新市镇", "新市镇", "", ""},
      {"哈尔滨市道里区", "", "", ""},
      {"", "", "", ""},
      {"乡", "乡", "", ""},
  };
  for (const AddressCase& c : cases) {
    EXPECT_EQ(shell::datafile::address_part(c.address, 1), c.xiang) << c.address;
    EXPECT_EQ(shell::datafile::address_part(c.address, 2), c.cun) << c.address;
    EXPECT_EQ(shell::datafile::address_part(c.address, 3), c.tun) << c.address;
  }
}

}  // namespace
